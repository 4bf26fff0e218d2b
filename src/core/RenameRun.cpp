// RenameRun: the checked, in-order, never-replacing rename of every row.
#include "core/RenameRun.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "components/kcUtils.h"
#include "platform/FileOps.h"

namespace sequora {

namespace {

#ifdef _WIN32
// UTF-16 units of a UTF-8 text: a 4-byte sequence is a surrogate pair, any other sequence (or a
// stray byte, which becomes U+FFFD) is one unit.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool IsReservedDeviceName(std::string_view name) {
  // The device names hold with any extension, and blanks before the extension are ignored.
  std::string_view stem = name.substr(0, std::min(name.find('.'), name.size()));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '0' && upper[3] <= '9';
}
#endif

// A path as the file system compares it: Windows volumes ignore case (ASCII folding here).
std::string ComparablePath(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
#endif
  return path;
}

}  // namespace

bool IsValidNewName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    return false;
  }
#ifdef _WIN32
  for (unsigned char c : name) {
    if (c < 32 || std::string_view("<>:\"\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  if (IsReservedDeviceName(name)) return false;
  return Utf16Length(name) <= 255;
#else
  return name.size() <= 255;
#endif
}

std::optional<std::string> RenameBlocker(const TFileRow& row, const std::string& newName) {
  // A row made from a path that ended in a separator names a folder by its own path; giving
  // "it" a name inside itself would be meaningless, so such a row is never renamed.
  if (row.OldName.empty() || !IsValidNewName(newName)) return IOErrorText(3);
  return std::nullopt;
}

std::vector<TRowOutcome> RunRenames(TFileList& list) {
  const std::vector<std::string> newNames = list.ComposeAllNames();
  std::vector<TRowOutcome> outcomes;
  outcomes.reserve(newNames.size());
  std::vector<bool> keep(newNames.size(), false);
  // Paths this run has renamed a file into. Nothing was there at that moment, so a later row
  // whose source is such a path lost its own file after the plan (another program deleted or
  // moved it); renaming the newcomer would move a file the row was never made from.
  std::unordered_set<std::string> filledPaths;

  for (std::size_t i = 0; i < newNames.size(); ++i) {
    TFileRow& row = list.Row(i);
    TRowOutcome outcome{row.OldName, newNames[i], row.Folder, TRenameResult::Renamed, {}};
    if (newNames[i] == row.OldName) {
      outcome.Result = TRenameResult::Unchanged;
    } else if (auto blocker = RenameBlocker(row, newNames[i])) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = std::move(*blocker);
    } else if (std::string source = JoinPath(row.Folder, row.OldName);
               !filledPaths.empty() && filledPaths.contains(ComparablePath(source))) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = IOErrorText(2);
    } else if (std::string target = JoinPath(row.Folder, newNames[i]);
               const platform::TSysError error = platform::RenameNoReplace(source, target)) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = error.Message.empty() ? IOErrorText(error.Code) : error.Message;
    } else {
      filledPaths.insert(ComparablePath(std::move(target)));
    }
    if (outcome.Result == TRenameResult::Failed) {
      keep[i] = true;
      row.Problem = outcome.Error;
    }
    outcomes.push_back(std::move(outcome));
  }
  list.Retain(keep);
  return outcomes;
}

}  // namespace sequora
