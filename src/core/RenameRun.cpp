// RenameRun: the checked, in-order, never-replacing rename of every row.
#include "core/RenameRun.h"

#include <cstdint>

#include "components/kcConst.h"
#include "components/kcUtils.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"

namespace sequora {

namespace {

// The rows this run has renamed, found by folder and new name. Rows are added and looked up once
// each, so an open-addressing table of row indexes sized for every row does it without
// allocating per row.
class TFilledNames {
 public:
  TFilledNames(const TFileList& list, const std::vector<std::string>& newNames)
      : list_(list), newNames_(newNames) {
    std::size_t size = 16;
    while (size < newNames.size() * 2) size *= 2;
    slots_.assign(size, kEmpty);
  }
  void Add(std::size_t row) {
    std::size_t slot = Hash(newNames_[row]);
    while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = static_cast<std::uint32_t>(row);
    ++count_;
  }
  // Whether some added row now holds `name` in `folder`.
  bool Contains(std::string_view folder, std::string_view name) const {
    if (count_ == 0) return false;
    for (std::size_t slot = Hash(name); slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
      const std::uint32_t row = slots_[slot];
      if (platform::SameFileName(newNames_[row], name) && platform::SameFileName(list_.Row(row).Folder, folder)) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::size_t Hash(std::string_view name) const { return platform::FileNameHash(name) & (slots_.size() - 1); }

  const TFileList& list_;
  const std::vector<std::string>& newNames_;
  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace

bool IsValidNewName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    return false;
  }
  return platform::KeepsNameAsGiven(name);
}

std::optional<std::string> RenameBlocker(const TFileRow& row, const std::string& newName) {
  // A row made from a path that ended in a separator names a folder by its own path; giving
  // "it" a name inside itself would be meaningless, so such a row is never renamed.
  if (row.OldName.empty() || !IsValidNewName(newName)) return IOErrorText(kIoInvalidFilename);
  return std::nullopt;
}

std::vector<TRowOutcome> RunRenames(const TFileList& list) {
  const std::vector<std::string> newNames = list.ComposeAllNames();
  std::vector<TRowOutcome> outcomes;
  outcomes.reserve(newNames.size());
  // Paths this run has renamed a file into. Nothing was there at that moment, so a later row
  // whose source is such a path lost its own file after the plan (another program deleted or
  // moved it); renaming the newcomer would move a file the row was never made from.
  TFilledNames filled(list, newNames);

  for (std::size_t i = 0; i < newNames.size(); ++i) {
    const TFileRow& row = list.Row(i);
    TRowOutcome outcome{row.OldName, newNames[i], TRenameResult::Renamed, {}};
    if (newNames[i] == row.OldName) {
      // Unchanged means the file is still there: an earlier row may have moved it away (the same
      // file listed twice) or filled its name with another file.
      const bool gone = filled.Contains(row.Folder, row.OldName) ||
                        !platform::NameExists(JoinPath(row.Folder, row.OldName));
      outcome.Result = gone ? TRenameResult::Failed : TRenameResult::Unchanged;
      if (gone) outcome.Error = IOErrorText(kIoFileNotFound);
    } else if (auto blocker = RenameBlocker(row, newNames[i])) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = std::move(*blocker);
    } else if (filled.Contains(row.Folder, row.OldName)) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = IOErrorText(kIoFileNotFound);
    } else if (const platform::TSysError error = platform::RenameNoReplace(
                   JoinPath(row.Folder, row.OldName), JoinPath(row.Folder, newNames[i]))) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = error.Message.empty() ? IOErrorText(error.IoResult) : error.Message;
    } else {
      filled.Add(i);
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace sequora
