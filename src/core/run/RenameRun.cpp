// RenameRun: the checked, never-replacing rename of every row inside its pinned folder, told as
// its steps: check the folders, sort the rows, plan the order, record the head, carry out the
// steps, record the outcomes.
#include "core/run/RenameRun.h"

#include <optional>
#include <stdexcept>

#include "components/kcConst.h"
#include "core/run/FilledNames.h"
#include "core/records/RunRecords.h"
#include "core/run/SafeOrder.h"
#include "core/run/StepRunner.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A run that cannot be recorded renames nothing: what stopped the record stops the run, in
// words that say so, with the system's code where there is one.
[[noreturn]] void CannotRecord(const Exception& error) {
  throw TRecordError(
      "The run cannot be recorded (" + std::string(error.what()) + "), so nothing was renamed",
      error.Code());
}

}  // namespace

// One run over a list: the steps of RunRenames, and what the step runner needs of its rows.
class TRun {
 public:
  TRun(const TFileList& list, TNewNames newNames, const TRunOptions& options);

  // Before anything is looked at, the run takes its runs folder's lock, so that no other run or
  // undo of ours moves these files meanwhile; then it lists the folder once, for its number and
  // for the pruning.
  void TakeRunsFolder();
  // Every folder is checked once, before the first rename: one whose path leads elsewhere now
  // (renamed away, or replaced by another folder or a link to one) is not the folder the user
  // saw listed, and none of its rows is touched. Once the run has begun, renames go on inside
  // the pinned folders whatever happens to their paths, the run's own folder renames included.
  // Folders given by two texts (d, ./d, /abs/d) are one folder: the first text's pin stands
  // for it.
  void CheckPinnedFolders();
  // What is known before any rename: rows of a replaced folder, rows whose name does not change
  // and rows whose new name cannot be given fail or stay; the rest are tried.
  void SortRows();
  // In list order every row is a step; in safe order the tried rows take the planner's steps,
  // after the rows that stay have been looked at (the steps never take their names).
  void PlanOrder();
  void SplitCaseChanges();
  // The record of the run, on the disk before the first rename: its folders once, its tried
  // rows in the order their last step comes.
  void WriteRecordHead();
  // Old records go once the new one is on the disk: beyond the newest kRecordsKept and, on the
  // runs that count lengths (kRecordBytesCountedEvery), beyond kRecordBytesKept in all, by the
  // listing the run took.
  void PruneOldRecords();
  void CarryOutSteps();
  std::size_t CallsInFlight() const;
  // The record's end: written, not synced (a lost end reads as a run that died, which an undo
  // handles by looking at the files).
  void RecordOutcomes();
  TRunOutcomes Take() { return std::move(outcomes_); }

  // What the step runner asks of the rows.
  const platform::TPinnedFolder& Folder(std::uint32_t row) const { return list_.Folder(row); }
  TExpectedFile File(std::uint32_t row) const { return list_.Expected(row); }
  bool Lost(std::uint32_t row, std::string_view name) {
    return filled_->Contains(row, folderOfRow_[row], name);
  }
  std::string_view Home(std::uint32_t row) const { return list_.OldName(row); }
  bool Failed(std::uint32_t row) const {
    return outcomes_.rows_[row].Result == TRenameResult::Failed;
  }
  void Fail(std::uint32_t row, const platform::TSysError* error, TRowError fallback) {
    outcomes_.rows_[row] = {TRenameResult::Failed, error ? SystemRowError(*error) : fallback};
  }
  void Arrived(std::uint32_t row) { filled_->Add(row); }
  void Strand(std::uint32_t row, std::string_view name) {
    outcomes_.strandedAt_[row] = std::string(name);
  }
  void Settled(std::uint32_t row);
  void Progress(std::size_t step, std::size_t steps) const;
  void Prefetch(std::size_t step) const;
  bool StopAsked() const { return options_.Stop && options_.Stop(); }

 private:
  const TFileList& list_;
  const TRunOptions& options_;
  // Held to the run's end: released after the record's last line.
  std::optional<TRunsLock> lock_;
  std::string runsFolder_;
  std::vector<TRecordFile> records_;  // the runs folder as it was before this run's record
  std::uint64_t nextRun_ = 0;
  std::string firstFolder_;  // for those who wait
  TRunOutcomes outcomes_;
  std::vector<TRowError> folderErrors_;  // by folder
  std::vector<std::uint32_t> sameAs_;    // by folder: the first folder of its identity
  std::vector<TFileIdentity> folderOfRow_;
  std::vector<std::uint32_t> tried_;
  TStepPlan plan_;
  std::vector<std::uint32_t> ordinal_;  // by row: its place in the record
  std::optional<TRecordWriter> record_;
  std::optional<TFilledNames> filled_;
};

TRun::TRun(const TFileList& list, TNewNames newNames, const TRunOptions& options)
    : list_(list), options_(options) {
  const std::size_t n = list.Count();
  if (newNames.size() != n) throw std::invalid_argument("RunRenames: one new name per row");
  outcomes_.rows_.resize(n);
  outcomes_.newNames_ = std::move(newNames);
  outcomes_.oldNames_.Reserve(n, n * 16);
  for (std::size_t i = 0; i < n; ++i) {
    outcomes_.oldNames_.Text().append(list.OldName(i));
    outcomes_.oldNames_.EndName();
  }
}

void TRun::TakeRunsFolder() {
  if (!options_.Record && !options_.LockUnrecorded) return;
  if (list_.FolderCount() > 0) firstFolder_ = platform::AbsoluteFolder(list_.FolderAt(0).Text());
  if (!options_.Record) {
    // Nothing is recorded: a runs folder that cannot be used keeps nobody out, for no run of
    // ours can be recorded there either.
    try {
      lock_.emplace(options_.RecordFolder.empty() ? platform::RunsFolder() : options_.RecordFolder,
                    options_.Wait);
    } catch (const TRunsBusy&) {
      throw;
    } catch (const Exception&) {
      return;
    }
    lock_->Describe("a run without a record", firstFolder_, list_.FolderCount());
    return;
  }
  try {
    runsFolder_ = options_.RecordFolder.empty() ? platform::RunsFolder() : options_.RecordFolder;
    lock_.emplace(runsFolder_, options_.Wait);
    records_ = RecordFiles(runsFolder_);
    nextRun_ = NextRunNumber(records_);
  } catch (const TRunsBusy&) {
    throw;
  } catch (const Exception& error) {
    CannotRecord(error);
  }
  lock_->Describe("run " + std::to_string(nextRun_), firstFolder_, list_.FolderCount());
}

void TRun::CheckPinnedFolders() {
  const std::size_t folders = list_.FolderCount();
  folderErrors_.assign(folders, {});
  sameAs_.resize(folders);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byIndex;
  for (std::uint32_t f = 0; f < folders; ++f) {
    const TPinnedFolder& folder = list_.FolderAt(f);
    sameAs_[f] = f;
    if (folder.IsOpen() && !folder.StillAtItsPath()) {
      folderErrors_[f] = TRowError{TRowErrorKind::FolderChanged, kIoFileNotFound, 0};
    }
    if (!folder.IsOpen()) continue;
    for (const std::uint32_t other : byIndex[folder.Identity().Index]) {
      if (list_.FolderAt(other).Identity() == folder.Identity()) {
        sameAs_[f] = other;
        break;
      }
    }
    if (sameAs_[f] == f) byIndex[folder.Identity().Index].push_back(f);
  }
  folderOfRow_.resize(list_.Count());
  for (std::size_t i = 0; i < list_.Count(); ++i) folderOfRow_[i] = list_.Folder(i).Identity();
}

void TRun::SortRows() {
  const std::size_t n = list_.Count();
  tried_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    TRunOutcomes::TRowRecord& outcome = outcomes_.rows_[i];
    const std::string_view newName = outcomes_.newNames_[i];
    if (const TRowError& folderError = folderErrors_[list_.FolderIndex(i)]) {
      outcome.Error = folderError;
    } else if (newName == list_.OldName(i)) {
      outcome.Result = TRenameResult::Unchanged;  // checked at its turn
    } else if (auto blocker = RenameBlocker(list_.OldName(i), newName, list_.Folder(i).Traits())) {
      outcome.Error = *blocker;
    } else {
      outcome.Result = TRenameResult::Renamed;  // until a step says otherwise
      tried_.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // The safe order renames out of list order: a row may meet a name any other row filled.
  filled_.emplace(list_, outcomes_.newNames_, folderOfRow_, options_.Order == TRunOrder::List);
}

void TRun::PlanOrder() {
  const std::size_t n = list_.Count();
  const TNewNames& names = outcomes_.newNames_;
  ordinal_.assign(n, kNone);
  std::vector<TRenameStep>& steps = plan_.Steps;
  if (options_.Order == TRunOrder::List) {
    steps.reserve(n);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const TRenameResult result = outcomes_.rows_[i].Result;
      if (result == TRenameResult::Renamed) {
        ordinal_[i] = next++;
        steps.push_back({i, list_.OldName(i), names[i], TRenameStep::TKind::Final});
      } else if (result == TRenameResult::Unchanged) {
        steps.push_back({i, list_.OldName(i), {}, TRenameStep::TKind::Stay});
      }
    }
    SplitCaseChanges();
    return;
  }
  std::vector<TWantedRename> wanted;
  wanted.reserve(tried_.size());
  for (const std::uint32_t i : tried_) {
    wanted.push_back({i, sameAs_[list_.FolderIndex(i)], list_.OldName(i), names[i],
                      list_.Folder(i).Traits().IgnoresCase});
  }
  plan_ = PlanSafeOrder(wanted, [&](std::uint32_t folder, std::string_view name) {
    return !list_.FolderAt(folder).NameExists(name);
  });
  SplitCaseChanges();
  std::vector<TRenameStep> stays;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (outcomes_.rows_[i].Result == TRenameResult::Unchanged) {
      stays.push_back({i, list_.OldName(i), {}, TRenameStep::TKind::Stay});
    }
  }
  plan_.Steps.insert(plan_.Steps.begin(), stays.begin(), stays.end());
  std::uint32_t next = 0;
  for (const TRenameStep& step : plan_.Steps) {
    if (step.Kind == TRenameStep::TKind::Final || step.Kind == TRenameStep::TKind::FromTemporary) {
      ordinal_[step.Row] = next++;
    }
  }
}

// A change of case only, in a folder that ignores case, goes through a temporary name of the
// row's own, in two recorded steps (SplitCaseChanges).
void TRun::SplitCaseChanges() {
  sequora::SplitCaseChanges(
      plan_, [&](std::uint32_t row) { return list_.Folder(row).Traits().IgnoresCase; },
      [&](std::uint32_t row, std::string_view name) {
        return !list_.Folder(row).NameExists(name);
      });
}

void TRun::WriteRecordHead() {
  if (!options_.Record) return;
  try {
    // Each folder once, numbered in the order the tried rows first name it.
    std::vector<std::uint32_t> recordFolder(list_.FolderCount(), kNone);
    std::vector<std::uint32_t> listFolder;
    for (const std::uint32_t i : tried_) {
      const std::uint32_t f = sameAs_[list_.FolderIndex(i)];
      if (recordFolder[f] != kNone) continue;
      recordFolder[f] = static_cast<std::uint32_t>(listFolder.size());
      listFolder.push_back(f);
    }
    record_.emplace(runsFolder_, nextRun_, options_.Order == TRunOrder::Safe ? "safe" : "list",
                    tried_.size(), listFolder.size());
    for (const std::uint32_t f : listFolder) {
      // Absolute, so that an undo means the same from any working folder.
      record_->AddFolder(platform::AbsoluteFolder(list_.FolderAt(f).Text()),
                         list_.FolderAt(f).Identity(), list_.FolderAt(f).Traits().Rule);
    }
    // The rows in the order of their last steps, with the temporary names they pass through.
    std::vector<std::uint32_t> byOrdinal(tried_.size());
    std::vector<std::string_view> temporary(plan_.Temporaries.empty() ? 0 : list_.Count());
    for (const std::uint32_t i : tried_) byOrdinal[ordinal_[i]] = i;
    for (const TRenameStep& step : plan_.Steps) {
      if (step.Kind == TRenameStep::TKind::ToTemporary) temporary[step.Row] = step.To;
    }
    for (const std::uint32_t i : byOrdinal) {
      // What the undo needs to tell the file: its own length (a link's, not its target's) and,
      // where the folder's rule looks at it, its last write.
      const TExpectedFile file = list_.Expected(i);
      const bool timed = file.Rule != platform::TIdentityRule::InodeBirth && file.Written != 0;
      record_->AddRow(
          i, recordFolder[sameAs_[list_.FolderIndex(i)]], list_.OldName(i), outcomes_.newNames_[i],
          temporary.empty() ? std::string_view() : temporary[i], file.Identity,
          file.Size >= 0 ? std::optional<std::int64_t>(file.Size) : std::nullopt, list_.Links(i),
          timed ? std::optional<std::int64_t>(file.Written) : std::nullopt);
    }
    record_->Start();
  } catch (const Exception& error) {
    record_.reset();
    CannotRecord(error);
  }
  outcomes_.recordPath_ = record_->Path();
  outcomes_.runId_ = record_->Id();
  // A name taken meanwhile moved the run on to the next number.
  if (record_->Id() != std::to_string(nextRun_)) {
    lock_->Describe("run " + record_->Id(), firstFolder_, list_.FolderCount());
  }
}

void TRun::PruneOldRecords() {
  if (!record_) return;
  const bool countBytes = nextRun_ % kRecordBytesCountedEvery == 0 ||
                          record_->Bytes() > kRecordBytesKept / std::int64_t{kRecordsKept};
  PruneRecords(records_, {record_->Path(), record_->Id(), 0, record_->Bytes()}, kRecordsKept,
               countBytes ? std::optional<std::int64_t>(kRecordBytesKept) : std::nullopt);
}

std::size_t TRun::CallsInFlight() const {
  if (options_.CallsInFlight != 0) return options_.CallsInFlight;
  for (std::size_t folder = 0; folder < list_.FolderCount(); ++folder) {
    if (list_.FolderAt(folder).Traits().Remote) return platform::kCallsInFlight;
  }
  return 1;
}

void TRun::CarryOutSteps() {
  TStepRunner<TRun> runner(*this, options_.StopAfterSteps, CallsInFlight());
  const std::vector<std::size_t> left = runner.Run(plan_.Steps);
  if (left.empty()) return;
  // Stopped as asked: no file waits under a temporary name, so each row whose last step was not
  // taken is still under its old name: unchanged, as the record counts it, and not tried.
  outcomes_.stopped_ = true;
  for (const std::size_t k : left) {
    const TRenameStep& step = plan_.Steps[k];
    if (step.Kind == TRenameStep::TKind::ToTemporary || Failed(step.Row)) continue;
    outcomes_.rows_[step.Row] = {TRenameResult::Unchanged, KindError(TRowErrorKind::NotTried)};
    Settled(step.Row);
  }
}

void TRun::Settled(std::uint32_t row) {
  if (!record_ || ordinal_[row] == kNone) return;
  const auto stranded = outcomes_.strandedAt_.find(row);
  record_->Outcomes().Settle(
      ordinal_[row], outcomes_.rows_[row].Result, outcomes_.rows_[row].Error,
      stranded == outcomes_.strandedAt_.end() ? std::string_view() : stranded->second);
}

void TRun::Progress(std::size_t step, std::size_t steps) const {
  if (!options_.Progress) return;
  const std::size_t n = list_.Count();
  options_.Progress(steps == 0 ? n : step * n / steps, n);
}

// The rename in between leaves little in the cache: what the steps ahead read is asked for now.
void TRun::Prefetch(std::size_t step) const {
  constexpr std::size_t kAhead = 4;
  const std::vector<TRenameStep>& steps = plan_.Steps;
  if (step + kAhead >= steps.size()) return;
  const TRenameStep& ahead = steps[step + kAhead];
  list_.Prefetch(steps[step].Row, kAhead);
  __builtin_prefetch(ahead.To.data());
  __builtin_prefetch(&outcomes_.rows_[ahead.Row], 1);
  __builtin_prefetch(&folderOfRow_[ahead.Row]);
}

void TRun::RecordOutcomes() {
  if (!record_) return;
  try {
    record_->Outcomes().Finish("end", 0, 0);
  } catch (const TRecordError& error) {
    outcomes_.recordEndError_ = error.what();
  }
}

std::string TRunOutcomes::ErrorText(std::size_t index) const {
  if (Result(index) != TRenameResult::Failed) return {};
  const auto stranded = strandedAt_.find(index);
  return FailureText(Error(index),
                     stranded == strandedAt_.end() ? std::string_view() : stranded->second);
}

std::size_t TRunOutcomes::CountOf(TRenameResult result) const {
  std::size_t n = 0;
  for (const TRowRecord& row : rows_) n += row.Result == result ? 1 : 0;
  return n;
}

TResultCounts TRunOutcomes::Counts() const {
  TResultCounts counts;
  for (const TRowRecord& row : rows_) counts.Add(row.Result);
  return counts;
}

TRunOutcomes RunRenames(const TFileList& list, TNewNames newNames, const TRunOptions& options) {
  TRun run(list, std::move(newNames), options);
  run.TakeRunsFolder();
  run.CheckPinnedFolders();
  run.SortRows();
  run.PlanOrder();
  run.WriteRecordHead();
  run.PruneOldRecords();
  run.CarryOutSteps();
  run.RecordOutcomes();
  return run.Take();
}

}  // namespace sequora
