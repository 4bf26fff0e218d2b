// RenameRun: the checked, in-order, never-replacing rename of every row inside its pinned folder.
#include "core/RenameRun.h"

#include <algorithm>
#include <stdexcept>

#include "components/kcConst.h"
#include "components/kcUtils.h"
#include "core/Journal.h"
#include "core/SafeOrder.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// The rows this run has renamed, found by folder and new name. Before the run, the names are
// passed over once to mark the few rows whose old name an earlier row's new name fills (the same
// hash, as if every earlier rename succeeded): a bit table small enough to stay in the cache
// during that tight pass finds candidates, and the candidates' hashes are then checked against
// every new name's. During the run, only a marked row looks further, in an open-addressing table
// of the rows renamed so far (made at the first look), which takes the rows added since the
// last look first. Folders are told apart by identity: two texts of one folder are one.
class TFilledNames {
 public:
  TFilledNames(const TFileList& list, const TNewNames& newNames,
               const std::vector<TFileIdentity>& folderOfRow)
      : newNames_(newNames), folderOfRow_(folderOfRow), marked_(newNames.size(), false) {
    const std::size_t n = newNames.size();
    std::size_t bits = 64;
    while (bits < n * 16) bits *= 2;
    std::vector<std::uint64_t> table(bits / 64, 0);
    std::vector<std::size_t> newHashes(n);
    struct TCandidate {
      std::size_t Hash;  // of its old name
      std::uint32_t Row;
    };
    std::vector<TCandidate> candidates;
    for (std::size_t row = 0; row < n; ++row) {
      const std::size_t oldHash = platform::FileNameHash(list.OldName(row));
      const std::size_t oldBit = oldHash & (bits - 1);
      if (table[oldBit / 64] & (std::uint64_t{1} << (oldBit % 64))) {
        candidates.push_back({oldHash, static_cast<std::uint32_t>(row)});
      }
      newHashes[row] = platform::FileNameHash(newNames[row]);
      const std::size_t newBit = newHashes[row] & (bits - 1);
      table[newBit / 64] |= std::uint64_t{1} << (newBit % 64);
    }
    if (candidates.empty()) return;

    // The first row whose new name has each candidate's hash.
    struct TSlot {
      std::size_t Hash = 0;
      std::uint32_t FirstRow = kEmpty;
      bool Used = false;
    };
    std::size_t size = 16;
    while (size < candidates.size() * 2) size *= 2;
    std::vector<TSlot> slots(size);
    auto find = [&slots, size](std::size_t hash) -> TSlot& {
      std::size_t slot = hash & (size - 1);
      while (slots[slot].Used && slots[slot].Hash != hash) slot = (slot + 1) & (size - 1);
      return slots[slot];
    };
    for (const TCandidate& candidate : candidates) {
      TSlot& slot = find(candidate.Hash);
      slot.Used = true;
      slot.Hash = candidate.Hash;
    }
    for (std::size_t row = 0; row < n; ++row) {
      TSlot& slot = find(newHashes[row]);
      if (slot.Used && slot.FirstRow == kEmpty) slot.FirstRow = static_cast<std::uint32_t>(row);
    }
    for (const TCandidate& candidate : candidates) {
      const TSlot& slot = find(candidate.Hash);
      if (slot.FirstRow != kEmpty && slot.FirstRow < candidate.Row) {
        marked_[candidate.Row] = true;
        lastMarked_ = candidate.Row;
      }
    }
  }
  // Every row looks (a run out of list order).
  void MarkAll() {
    marked_.assign(marked_.size(), true);
    lastMarked_ = marked_.size();
  }
  void Add(std::size_t row) {
    if (row < lastMarked_) pending_.push_back(static_cast<std::uint32_t>(row));
  }
  // Whether some added row now holds `name`, the old name of `row`, in `folder`.
  bool Contains(std::size_t row, const TFileIdentity& folder, std::string_view name) {
    if (!marked_[row]) return false;
    if (slots_.empty()) {
      std::size_t size = 16;
      while (size < newNames_.size() * 2) size *= 2;
      slots_.assign(size, kEmpty);
    }
    for (const std::uint32_t added : pending_) Insert(added);
    pending_.clear();
    const std::size_t hash = platform::FileNameHash(name);
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot] != kEmpty;
         slot = (slot + 1) & (slots_.size() - 1)) {
      const std::uint32_t added = slots_[slot];
      if (platform::SameFileName(newNames_[added], name) && folderOfRow_[added] == folder) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  void Insert(std::uint32_t row) {
    std::size_t slot = platform::FileNameHash(newNames_[row]) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = row;
  }

  const TNewNames& newNames_;
  const std::vector<TFileIdentity>& folderOfRow_;
  std::vector<bool> marked_;
  std::size_t lastMarked_ = 0;        // rows from here on are never looked for
  std::vector<std::uint32_t> slots_;  // made at the first marked row
  std::vector<std::uint32_t> pending_;
};

}  // namespace

bool IsValidNewName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    return false;
  }
  return platform::KeepsNameAsGiven(name);
}

std::optional<TRowError> RenameBlocker(std::string_view oldName, std::string_view newName) {
  // A row made from a path that ended in a separator names a folder by its own path; giving
  // "it" a name inside itself would be meaningless, so such a row is never renamed.
  if (oldName.empty() || !IsValidNewName(newName)) return IoRowError(kIoInvalidFilename);
  return std::nullopt;
}

std::size_t TRunOutcomes::CountOf(TRenameResult result) const {
  std::size_t n = 0;
  for (const TRowRecord& row : rows_) n += row.Result == result ? 1 : 0;
  return n;
}

TRowOutcome TRunOutcomes::operator[](std::size_t index) const {
  TRowOutcome outcome{std::string(OldName(index)), std::string(NewName(index)), Result(index),
                      RowErrorText(Error(index))};
  if (const auto stranded = strandedAt_.find(index); stranded != strandedAt_.end()) {
    outcome.Error += " (the file is now named " + stranded->second + ")";
  }
  return outcome;
}

TRowOutcome TRunOutcomes::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("TRunOutcomes::at");
  return (*this)[index];
}

TRunOutcomes RunRenames(const TFileList& list) { return RunRenames(list, list.ComposeNames()); }

TRunOutcomes RunRenames(const TFileList& list, TNewNames newNames, const TRunOptions& options) {
  const std::size_t n = list.Count();
  if (newNames.size() != n) throw std::invalid_argument("RunRenames: one new name per row");
  TRunOutcomes outcomes;
  outcomes.rows_.resize(n);
  outcomes.newNames_ = std::move(newNames);
  const TNewNames& names = outcomes.newNames_;
  auto report = [&](std::size_t done) {
    if (options.Progress) options.Progress(done, n);
  };

  // Every folder is checked once, before the first rename: one whose path leads elsewhere now
  // (renamed away, or replaced by another folder or a link to one) is not the folder the user
  // saw listed, and none of its rows is touched. Once the run has begun, renames go on inside
  // the pinned folders whatever happens to their paths, the run's own folder renames included.
  std::vector<TRowError> folderErrors(list.FolderCount());
  for (std::size_t f = 0; f < folderErrors.size(); ++f) {
    const TPinnedFolder& folder = list.FolderAt(f);
    if (folder.IsOpen() && !folder.StillAtItsPath()) {
      folderErrors[f] = TRowError{TRowErrorKind::FolderChanged, kIoFileNotFound, 0};
    }
  }
  std::vector<TFileIdentity> folderOfRow(n);
  outcomes.oldNames_.Reserve(n, n * 16);
  for (std::size_t i = 0; i < n; ++i) {
    const TPinnedFolder& folder = list.Folder(i);
    folderOfRow[i] = folder.Identity();
    outcomes.oldNames_.Text().append(list.OldName(i));
    outcomes.oldNames_.EndName();
    outcomes.rows_[i].Facts = {folder.Identity(), list.Identity(i), list.Size(i)};
  }

  // What is known before any rename: rows of a replaced folder, rows whose name does not change
  // and rows whose new name cannot be given fail or stay; the rest are tried.
  std::vector<std::uint32_t> tried;
  tried.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    TRunOutcomes::TRowRecord& outcome = outcomes.rows_[i];
    if (const TRowError& folderError = folderErrors[list.FolderIndex(i)]) {
      outcome.Error = folderError;
    } else if (names[i] == list.OldName(i)) {
      outcome.Result = TRenameResult::Unchanged;  // checked at its turn
    } else if (auto blocker = RenameBlocker(list.OldName(i), names[i])) {
      outcome.Error = *blocker;
    } else {
      outcome.Result = TRenameResult::Renamed;  // until a step says otherwise
      tried.push_back(static_cast<std::uint32_t>(i));
    }
  }

  // In safe order the steps come from the plan; in list order each tried row is one step.
  std::vector<TRenameStep> steps;
  std::vector<std::string> temporary;  // by row, for safe order
  if (options.Order == TRunOrder::Safe) {
    std::vector<TWantedRename> wanted;
    wanted.reserve(tried.size());
    for (const std::uint32_t i : tried) {
      wanted.push_back({i, std::to_string(list.FolderIndex(i)), std::string(list.OldName(i)),
                        std::string(names[i])});
    }
    steps = PlanSafeOrder(wanted, [&](const std::string& folder, const std::string& name) {
      return !list.FolderAt(std::stoul(folder)).NameExists(name);
    });
    temporary.resize(n);
    for (const TRenameStep& step : steps) {
      if (step.Kind == TRenameStep::TKind::ToTemporary) temporary[step.Row] = step.To;
    }
  }

  // The journal, on the disk before the first rename.
  std::optional<TJournalWriter> journal;
  if (!options.JournalFolder.empty()) {
    std::string error;
    journal = TJournalWriter::Create(options.JournalFolder,
                                     options.Order == TRunOrder::Safe ? "safe" : "list",
                                     tried.size(), error);
    if (journal) {
      // The journal holds absolute folders, so that an undo means the same from any folder.
      const std::string* relative = nullptr;
      std::string absolute;
      for (const std::uint32_t i : tried) {
        if (relative == nullptr || *relative != list.FolderText(i)) {
          relative = &list.FolderText(i);
          absolute = platform::AbsoluteFolder(*relative);
        }
        journal->AddRow(
            i, absolute, list.OldName(i), names[i],
            temporary.empty() ? std::string_view() : std::string_view(temporary[i]), folderOfRow[i],
            list.Identity(i),
            list.ShowsSizeAndTime(i) ? std::optional<std::int64_t>(list.Size(i)) : std::nullopt);
      }
    }
    if (!journal || !journal->Start(error)) {
      throw TJournalError("The run's record cannot be written, so nothing was renamed: " + error);
    }
    outcomes.journalPath_ = journal->Path();
  }

  // Paths this run has renamed a file into. Nothing was there at that moment, so a later row
  // whose source is such a path lost its own file after the plan (another program deleted or
  // moved it); renaming the newcomer would move a file the row was never made from.
  TFilledNames filled(list, names, folderOfRow);
  // The safe order renames out of list order: every row may meet a filled name there.
  if (options.Order == TRunOrder::Safe) filled.MarkAll();
  // One rename of row i from `from` to `to`; false when it failed (the outcome says why).
  auto rename = [&](std::size_t i, std::string_view from, std::string_view to, bool checkSource) {
    TRunOutcomes::TRowRecord& outcome = outcomes.rows_[i];
    if (checkSource && filled.Contains(i, folderOfRow[i], from)) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = IoRowError(kIoFileNotFound);
      return false;
    }
    if (const platform::TSysError error =
            list.Folder(i).RenameNoReplace(from, to, list.Identity(i))) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = error.FolderChanged
                          ? TRowError{TRowErrorKind::FolderChanged, kIoFileNotFound, 0}
                          : SystemRowError(error);
      return false;
    }
    return true;
  };

  // Often enough that a slow file system (a network share, Wine) still hears from the run a few
  // times a second; the listener decides how often it shows or paints.
  constexpr std::size_t kReportEvery = 16;
  if (options.Order == TRunOrder::List) {
    std::size_t next = 0;  // the next tried row
    for (std::size_t i = 0; i < n; ++i) {
      if (i % kReportEvery == 0) report(i);
      // The rename in between leaves little in the cache: what the next rows read is asked for now.
      constexpr std::size_t kAhead = 4;
      list.Prefetch(i, kAhead);
      if (i + kAhead < n) {
        __builtin_prefetch(names[i + kAhead].data());
        __builtin_prefetch(&outcomes.rows_[i + kAhead], 1);
        __builtin_prefetch(&folderOfRow[i + kAhead]);
      }
      TRunOutcomes::TRowRecord& outcome = outcomes.rows_[i];
      if (next < tried.size() && tried[next] == i) {
        ++next;
        if (rename(i, list.OldName(i), names[i], true)) filled.Add(i);
      } else if (outcome.Result == TRenameResult::Unchanged) {
        // Unchanged means the file is still there: an earlier row may have moved it away (the
        // same file listed twice) or filled its name with another file.
        const bool gone = filled.Contains(i, folderOfRow[i], list.OldName(i)) ||
                          !list.Folder(i).NameExists(list.OldName(i));
        if (gone) {
          outcome.Result = TRenameResult::Failed;
          outcome.Error = IoRowError(kIoFileNotFound);
        }
      }
    }
  } else {
    // Rows that stay are looked at first: the steps never take their names.
    for (std::size_t i = 0; i < n; ++i) {
      TRunOutcomes::TRowRecord& outcome = outcomes.rows_[i];
      if (outcome.Result == TRenameResult::Unchanged &&
          !list.Folder(i).NameExists(list.OldName(i))) {
        outcome.Result = TRenameResult::Failed;
        outcome.Error = IoRowError(kIoFileNotFound);
      }
    }
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (k % kReportEvery == 0) report(k * n / std::max<std::size_t>(steps.size(), 1));
      const TRenameStep& step = steps[k];
      const std::size_t i = step.Row;
      if (outcomes.rows_[i].Result == TRenameResult::Failed) continue;  // its first step failed
      switch (step.Kind) {
        case TRenameStep::TKind::Final:
          if (rename(i, step.From, step.To, true)) filled.Add(i);
          break;
        case TRenameStep::TKind::ToTemporary: rename(i, step.From, step.To, true); break;
        case TRenameStep::TKind::FromTemporary:
          if (rename(i, step.From, step.To, false)) {
            filled.Add(i);
          } else if (list.Folder(i).RenameNoReplace(step.From, list.OldName(i), list.Identity(i))) {
            // It could go neither on nor back: the journal and the outcome say where it is.
            outcomes.strandedAt_[i] = step.From;
          }
          break;
      }
    }
  }
  report(n);

  if (journal) {
    for (const std::uint32_t i : tried) {
      const TRenameResult result = outcomes.Result(i);
      journal->AddResult(i, result,
                         result == TRenameResult::Failed ? outcomes[i].Error : std::string());
    }
    std::string error;
    if (!journal->Finish(error)) outcomes.journalEndError_ = error;
  }
  return outcomes;
}

std::string RowErrorText(const TRowError& error) {
  switch (error.Kind) {
    case TRowErrorKind::None: return {};
    case TRowErrorKind::Io: return IOErrorText(error.IoResult);
    case TRowErrorKind::System: {
      std::string text = platform::SystemMessage(error.Code);
      return text.empty() ? IOErrorText(error.IoResult) : text;
    }
    case TRowErrorKind::FolderChanged: return "Folder moved or replaced since it was listed";
  }
  return {};
}

}  // namespace sequora
