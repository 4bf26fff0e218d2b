// Undo: takes a run back from its record alone, whole or what remains of it, even after a
// crash in the middle of it (or in the middle of an earlier undo): every file goes back from
// its new name (or the temporary name it was parked under) to its old name, never replacing
// anything, and only when the file found there is the very file the run renamed. An undo is a
// run like any other: it records its own steps before its first rename.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "components/kcTypes.h"
#include "core/Journal.h"
#include "core/JournalReader.h"
#include "core/RowError.h"
#include "core/RowOutcome.h"

namespace sequora {

// There is no run to take back: none recorded, none named so, or every one undone already.
class TNothingToUndo : public Exception {
 public:
  using Exception::Exception;
};

// The run named has been taken back already, whole.
class TUndoneAlready : public TNothingToUndo {
 public:
  using TNothingToUndo::TNothingToUndo;
};

// What undoing one row of the run did: Renamed when the file is back under its old name,
// Unchanged when it was there already (never renamed, or undone before), Failed with the reason
// when it was left alone.
struct TUndoOutcome {
  std::size_t Index = 0;  // the row's place in the run's list
  std::string Folder;
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  TRowError Error;
  std::string StrandedAt;  // where a file that could go neither back nor on is now
  // The words for Error, with where a stranded file is now; empty for a row that did not fail.
  std::string ErrorText() const;
};

struct TUndoOptions {
  // The run to take back (an id as a listing shows it, or a record's path); empty for the
  // newest run that is not undone.
  std::string Run;
  // Where the records are; empty for the user's runs folder.
  std::string RecordFolder;
  // Told how many of the files to move back are done, every few and at the end.
  std::function<void(std::size_t done, std::size_t total)> Progress;
  // A test's stand-in for the program being killed: the undo stops (TStoppedAtStep) before
  // this step, writing nothing more.
  std::size_t StopAfterSteps = std::numeric_limits<std::size_t>::max();
};

// What an undo did, one outcome per row of the record in its order.
struct TUndoReport {
  TRunSummary Run;  // the run taken back, as it stood before the undo
  std::vector<TUndoOutcome> Outcomes;
  TResultCounts Counts;
  std::size_t Damaged = 0;     // rows of the record that could not be read
  std::string RecordEndError;  // why the undo's end could not be written (its renames stand)
};

// The counts of a run that died (its record has no end), made true: the rows its record settles
// as its progress lines last told, and of the rows after those the ones whose file is under its
// new name now (a run that dies loses at most the lines of its last block). A run that ended,
// or has been undone since, keeps the counts its record gives.
void CountDiedRun(TRunSummary& summary);

// The run an undo of `options` would take back, as a listing shows it. Throws TNothingToUndo,
// or platform::TStateFileError when the runs folder cannot be used.
TRunSummary FindRunToUndo(const TUndoOptions& options);

// Takes the run back. Throws TNothingToUndo when there is nothing to take back, TJournalError
// when its record cannot be read or the undo cannot be recorded (nothing is renamed then), and
// platform::TStateFileError when the runs folder cannot be used.
TUndoReport UndoRun(const TUndoOptions& options);

// Takes back the run of a record already read (as UndoRun does once it has found it).
TUndoReport UndoRecordedRun(const TRecordedRun& run, const TUndoOptions& options);

}  // namespace sequora
