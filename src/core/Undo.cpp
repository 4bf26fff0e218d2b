// Undo: takes a run back from its record alone, told as its steps: check the recorded names,
// find the folders, find every file, plan the moves, record the undo's head, carry out the
// steps, record the outcomes.
#include "core/Undo.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "components/kcConst.h"
#include "core/RunRecords.h"
#include "core/SafeOrder.h"
#include "core/StepRunner.h"
#include "core/UndoFolders.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// What a look at one name found of a row's file.
enum class TFound : std::uint8_t { Nothing, TheFile, ChangedFile, OtherFile };

}  // namespace

std::string TUndoOutcome::ErrorText() const {
  if (Result != TRenameResult::Failed) return {};
  std::string text = RowErrorText(Error);
  if (text.empty()) text = "failed";
  if (!StrandedAt.empty()) text += " (the file is now named " + StrandedAt + ")";
  return text;
}

// One undo of a recorded run: the steps of UndoRecordedRun, and what the step runner needs of
// its rows (by their ordinals in the record).
class TUndo {
 public:
  TUndo(const TRecordedRun& run, const TUndoOptions& options);

  // Every name the record gives must be a single valid name, and every folder known by its
  // identity: a row that breaks either, or whose line cannot be read, is reported and left.
  void CheckRecordedNames();
  // Where every file is now: under its new name or a temporary one (it goes back), under its
  // old one (nothing to do), or nowhere the run put it (left alone, with the reason).
  void LocateFiles();
  // The moves back in an order that frees every old name before it is taken; rows in folders
  // the run renamed go before the rows that rename those folders back.
  void PlanMoves();
  // The undo's part of the record, on the disk before its first rename.
  void WriteUndoHead();
  void CarryOutSteps();
  void RecordOutcomes();
  TUndoReport Take();

  // What the step runner asks of the rows.
  const platform::TPinnedFolder& Folder(std::uint32_t k) {
    return *folders_.Folder(run_.Rows[k].Folder).Pin;
  }
  platform::TFileIdentity File(std::uint32_t k) const { return expected_[k]; }
  bool Lost(std::uint32_t, std::string_view) const { return false; }
  std::string_view Home(std::uint32_t k) const { return from_[k]; }
  bool Failed(std::uint32_t k) const { return report_.Outcomes[k].Result == TRenameResult::Failed; }
  void Fail(std::uint32_t k, const platform::TSysError* error, TRowError fallback);
  void Arrived(std::uint32_t k) { report_.Outcomes[k].Result = TRenameResult::Renamed; }
  void Strand(std::uint32_t k, std::string_view name) {
    report_.Outcomes[k].StrandedAt = std::string(name);
  }
  void Settled(std::uint32_t k);
  void Progress(std::size_t step, std::size_t steps) const;
  void Prefetch(std::size_t) const {}

 private:
  void Leave(std::size_t k, TRowErrorKind kind) {
    report_.Outcomes[k].Result = TRenameResult::Failed;
    report_.Outcomes[k].Error = KindError(kind);
  }
  TFound Look(std::size_t k, std::string_view name, std::uint32_t* names = nullptr);
  // Rows the record declares but does not hold (its head cut short after renaming began).
  std::size_t Missing() const {
    return run_.RenamingBegan && run_.DeclaredRows > run_.Rows.size()
               ? run_.DeclaredRows - run_.Rows.size()
               : 0;
  }
  void Locate(std::size_t k, std::vector<std::size_t>& ambiguous);
  void ResolveAmbiguous(const std::vector<std::size_t>& ambiguous);

  const TRecordedRun& run_;
  const TUndoOptions& options_;
  TUndoFolders folders_;
  TUndoReport report_;
  std::vector<platform::TFileIdentity> expected_;
  std::vector<std::string> from_;        // by ordinal: the name a row goes back from
  std::vector<std::size_t> extraNames_;  // rows whose file got a name too many (a link)
  std::vector<bool> settled_;
  TStepPlan plan_;
  std::size_t moves_ = 0;
  std::optional<TUndoWriter> writer_;
};

TUndo::TUndo(const TRecordedRun& run, const TUndoOptions& options)
    : run_(run), options_(options), folders_(run) {
  const std::size_t n = run.Rows.size();
  report_.Outcomes.resize(n);
  expected_.resize(n);
  from_.resize(n);
  settled_.assign(n, false);
  for (std::size_t k = 0; k < n; ++k) {
    const TRecordedRow& row = run.Rows[k];
    TUndoOutcome& outcome = report_.Outcomes[k];
    outcome.Index = row.Index;
    outcome.Result = TRenameResult::Unchanged;
    if (row.Damaged) continue;
    if (row.Folder < run.Folders.size()) outcome.Folder = run.Folders[row.Folder].Path;
    outcome.OldName = run.OldName(row);
    outcome.NewName = run.NewName(row);
  }
}

void TUndo::CheckRecordedNames() {
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    const TRecordedRow& row = run_.Rows[k];
    if (row.Damaged) {
      Leave(k, TRowErrorKind::RecordDamaged);
      ++report_.Damaged;
      continue;
    }
    const std::string_view temporary = run_.Temporary(row);
    const bool valid = IsValidNewName(run_.OldName(row)) && IsValidNewName(run_.NewName(row)) &&
                       (temporary.empty() || IsValidNewName(temporary)) && row.File.Known() &&
                       row.Folder < run_.Folders.size() &&
                       run_.Folders[row.Folder].Identity.Known();
    if (!valid) Leave(k, TRowErrorKind::RecordedNameInvalid);
  }
  // Rows the record declares but does not hold cannot be put back either.
  report_.Damaged += Missing();
}

TFound TUndo::Look(std::size_t k, std::string_view name, std::uint32_t* names) {
  const TRecordedRow& row = run_.Rows[k];
  if (name.empty()) return TFound::Nothing;
  const auto found = Folder(static_cast<std::uint32_t>(k)).Identify(name);
  if (!found) return TFound::Nothing;
  if (!found->Identity.IsSameFileAs(expected_[k])) return TFound::OtherFile;
  if (names) *names = found->Names;
  // The same file, but not as the run left it: someone has written to it since.
  if (row.HasSize && !found->IsFolder && found->Size != row.Size) return TFound::ChangedFile;
  return TFound::TheFile;
}

void TUndo::LocateFiles() {
  std::vector<std::size_t> ambiguous;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (report_.Outcomes[k].Result == TRenameResult::Failed) continue;
    const TRecordedRow& row = run_.Rows[k];
    if (!folders_.Folder(row.Folder).Pin) {
      Leave(k, TRowErrorKind::FolderChangedSinceRun);
      continue;
    }
    expected_[k] = folders_.Expected(row.Folder, row.File);
    Locate(k, ambiguous);
  }
  ResolveAmbiguous(ambiguous);
}

void TUndo::Locate(std::size_t k, std::vector<std::size_t>& ambiguous) {
  const TRecordedRow& row = run_.Rows[k];
  const std::string_view oldName = run_.OldName(row);
  const std::string_view newName = run_.NewName(row);
  std::uint32_t names = 0;
  const TFound atNew = Look(k, newName);
  const TFound atOld = Look(k, oldName, &names);
  if (atNew == TFound::TheFile && atOld == TFound::TheFile &&
      !platform::SameFileName(oldName, newName)) {
    ambiguous.push_back(k);  // one file under both names: settled once every move is known
    return;
  }
  if (atNew == TFound::TheFile) {
    from_[k] = newName;  // a change of case only sees the same entry under both names
    return;
  }
  // Parked under a temporary name: the run's, or one of an undo that died.
  std::vector<std::string_view> temporaries{run_.Temporary(row)};
  for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
    if (temporary.Ordinal == k) temporaries.push_back(temporary.Name);
  }
  bool changed = atNew == TFound::ChangedFile || atOld == TFound::ChangedFile;
  for (const std::string_view temporary : temporaries) {
    const TFound atTemporary = Look(k, temporary);
    changed = changed || atTemporary == TFound::ChangedFile;
    if (atTemporary != TFound::TheFile) continue;
    if (atOld != TFound::TheFile) {
      from_[k] = temporary;
    } else if (row.Links > 0 && names == row.Links + 1) {
      // A rename by link and unlink stopped between the two: the temporary name is the run's.
      from_[k] = temporary;
      extraNames_.push_back(k);
    } else {
      Leave(k, TRowErrorKind::BothNames);
    }
    return;
  }
  if (atOld == TFound::TheFile) return;  // still (or again) under its old name
  if (changed) {
    Leave(k, TRowErrorKind::ContentChanged);
  } else if (atNew == TFound::OtherFile) {
    Leave(k, TRowErrorKind::NewNameTaken);
  } else {
    Leave(k, TRowErrorKind::NotFoundSinceRun);
  }
}

// One file under its old and its new name. When another row of the run goes back from that old
// name, the file had two names before the run (hard links) and this row goes back from its new
// one. When the file has exactly one name more than it had, a rename by link and unlink stopped
// between the two and the new name goes. Otherwise nobody can tell which name the run gave:
// a row the run reported failed never moved; any other is left alone.
void TUndo::ResolveAmbiguous(const std::vector<std::size_t>& ambiguous) {
  std::set<std::pair<std::uint32_t, std::string_view>> leaving;
  for (std::size_t k = 0; k < from_.size(); ++k) {
    if (!from_[k].empty()) leaving.emplace(run_.Rows[k].Folder, from_[k]);
  }
  std::vector<std::size_t> open = ambiguous;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t& k : open) {
      if (k == kNone) continue;
      const TRecordedRow& row = run_.Rows[k];
      if (!leaving.contains({row.Folder, run_.OldName(row)})) continue;
      from_[k] = run_.NewName(row);
      leaving.emplace(row.Folder, from_[k]);
      k = kNone;
      changed = true;
    }
  }
  for (const std::size_t k : open) {
    if (k == kNone) continue;
    const TRecordedRow& row = run_.Rows[k];
    std::uint32_t names = 0;
    Look(k, run_.OldName(row), &names);
    if (row.Links > 0 && names == row.Links + 1) {
      from_[k] = run_.NewName(row);
      extraNames_.push_back(k);
    } else if (!run_.RunFailed[k]) {
      Leave(k, TRowErrorKind::BothNames);
    }
  }
}

void TUndo::PlanMoves() {
  std::vector<TWantedRename> wanted;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (from_[k].empty() || report_.Outcomes[k].Result == TRenameResult::Failed) continue;
    if (std::find(extraNames_.begin(), extraNames_.end(), k) != extraNames_.end()) continue;
    const TRecordedRow& row = run_.Rows[k];
    wanted.push_back({static_cast<std::uint32_t>(k), row.Folder, from_[k], run_.OldName(row)});
  }
  moves_ = wanted.size() + extraNames_.size();
  plan_ = PlanSafeOrder(wanted, [&](std::uint32_t folder, std::string_view name) {
    return !folders_.Folder(folder).Pin->NameExists(name);
  });
  // Inside a folder the run renamed, every row goes back while the folder still has the name
  // it was reached by; the row that renames the folder back comes after them.
  std::stable_sort(plan_.Steps.begin(), plan_.Steps.end(),
                   [&](const TRenameStep& a, const TRenameStep& b) {
                     return folders_.Folder(run_.Rows[a.Row].Folder).Level >
                            folders_.Folder(run_.Rows[b.Row].Folder).Level;
                   });
}

void TUndo::WriteUndoHead() {
  writer_.emplace(run_.Path, run_.Undos + 1, moves_);
  for (const TRenameStep& step : plan_.Steps) {
    if (step.Kind == TRenameStep::TKind::ToTemporary) writer_->AddTemporary(step.Row, step.To);
  }
  writer_->Start();
}

void TUndo::CarryOutSteps() {
  // Rows that do not move are settled first.
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    const bool moves = !from_[k].empty() && report_.Outcomes[k].Result != TRenameResult::Failed;
    if (!moves) Settled(static_cast<std::uint32_t>(k));
  }
  // A name a rename by link and unlink left behind goes, by a check that cannot race.
  for (const std::size_t k : extraNames_) {
    const TRecordedRow& row = run_.Rows[k];
    const auto row32 = static_cast<std::uint32_t>(k);
    if (const platform::TSysError error =
            Folder(row32).RemoveExtraName(from_[k], expected_[k], row.Links)) {
      Fail(row32, &error, {});
    } else {
      Arrived(row32);
    }
    Settled(row32);
  }
  TStepRunner<TUndo> runner(*this, options_.StopAfterSteps);
  runner.Run(plan_.Steps);
}

void TUndo::Fail(std::uint32_t k, const platform::TSysError* error, TRowError fallback) {
  TUndoOutcome& outcome = report_.Outcomes[k];
  outcome.Result = TRenameResult::Failed;
  if (!error) {
    outcome.Error = fallback;
  } else if (error->FolderChanged) {
    outcome.Error = KindError(TRowErrorKind::FolderChangedSinceRun);
  } else if (error->FileChanged) {
    outcome.Error = KindError(TRowErrorKind::NotFoundSinceRun);
  } else if (error->IoResult == kIoAlreadyExists) {
    outcome.Error = KindError(TRowErrorKind::OldNameTaken);
  } else {
    outcome.Error = SystemRowError(*error);
  }
}

void TUndo::Settled(std::uint32_t k) {
  if (settled_[k] || !writer_) return;
  settled_[k] = true;
  const TUndoOutcome& outcome = report_.Outcomes[k];
  writer_->Outcomes().Settle(k, outcome.Result, outcome.Error, outcome.StrandedAt);
}

void TUndo::Progress(std::size_t step, std::size_t steps) const {
  if (options_.Progress) options_.Progress(steps == 0 ? moves_ : step * moves_ / steps, moves_);
}

void TUndo::RecordOutcomes() {
  try {
    writer_->Outcomes().Finish("undo_end", writer_->Attempt(), report_.Damaged);
  } catch (const TJournalError& error) {
    report_.RecordEndError = error.what();
  }
}

TUndoReport TUndo::Take() {
  for (const TUndoOutcome& outcome : report_.Outcomes) report_.Counts.Add(outcome.Result);
  // Rows declared but missing from the record count as failed too.
  report_.Counts.Failed += Missing();
  return std::move(report_);
}

void CountDiedRun(TRunSummary& summary) {
  if (summary.Ended || summary.Unsettled == 0 || summary.Undone != TUndoState::None) return;
  const TRecordedRun run = ReadRecordedRun(summary.Path);
  TUndoFolders folders(run);
  const std::size_t first = summary.Rows - summary.Unsettled;
  for (std::size_t k = first; k < run.Rows.size() && k < first + kJournalBlock; ++k) {
    const TRecordedRow& row = run.Rows[k];
    if (row.Damaged || row.Folder >= run.Folders.size()) continue;
    const TUndoFolders::TFolder& folder = folders.Folder(row.Folder);
    if (!folder.Pin) continue;
    const auto found = folder.Pin->Identify(run.NewName(row));
    if (found && found->Identity.IsSameFileAs(folders.Expected(row.Folder, row.File))) {
      ++summary.Counts.Renamed;
    }
  }
}

TUndoReport UndoRecordedRun(const TRecordedRun& run, const TUndoOptions& options) {
  TUndo undo(run, options);
  undo.CheckRecordedNames();
  undo.LocateFiles();
  undo.PlanMoves();
  undo.WriteUndoHead();
  undo.CarryOutSteps();
  undo.RecordOutcomes();
  return undo.Take();
}

TRunSummary FindRunToUndo(const TUndoOptions& options) {
  const std::string folder =
      options.RecordFolder.empty() ? platform::RunsFolder() : options.RecordFolder;
  std::optional<TRecordFile> record;
  if (options.Run.empty()) {
    if (RecordFiles(folder).empty()) throw TNothingToUndo("no run has been recorded yet");
    record = RecordToUndo(folder);
    if (!record) throw TNothingToUndo("every recorded run has been undone already");
  } else {
    record = FindRecord(folder, options.Run);
    if (!record) throw TNothingToUndo("no recorded run '" + options.Run + "' (see --history)");
  }
  TRunSummary summary = SummarizeRecordedRun(record->Path);
  if (summary.Undone == TUndoState::Done) {
    throw TUndoneAlready("run " + summary.Id + " was undone already; nothing was renamed");
  }
  return summary;
}

TUndoReport UndoRun(const TUndoOptions& options) {
  const TRunSummary summary = FindRunToUndo(options);
  const TRecordedRun run = ReadRecordedRun(summary.Path);
  TUndoReport report = UndoRecordedRun(run, options);
  report.Run = summary;
  return report;
}

}  // namespace sequora
