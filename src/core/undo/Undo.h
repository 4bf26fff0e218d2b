// Undo: takes a run back from its record alone, whole or what remains of it, even after a
// crash in the middle of it (or in the middle of an earlier undo): every file goes back from
// its new name (or the temporary name it was parked under) to its old name, never replacing
// anything, and only when the file found there is the very file the run renamed. An undo is a
// run like any other: it records its own steps before its first rename.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/kcTypes.h"
#include "core/records/RecordWriter.h"
#include "core/records/RecordReader.h"
#include "core/records/RunSummary.h"
#include "core/records/RunsLock.h"
#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"

namespace sequora {

// There is no run to take back: none recorded, none named so, or every one undone already.
class TNothingToUndo : public Exception {
 public:
  using Exception::Exception;
  // The newest run whose last undo left files alone, when there is one: an undo that names it
  // tries them again.
  std::string LeftAlone;
};

// The run named has been taken back already, whole.
class TUndoneAlready : public TNothingToUndo {
 public:
  using TNothingToUndo::TNothingToUndo;
};

// What undoing one row of the run did: Renamed when the file is back under its old name,
// Unchanged when it was there already (never renamed, or undone before), Failed with the reason
// when it was left alone. The names point into the record the report keeps.
struct TUndoOutcome {
  std::size_t Index = 0;  // the row's place in the run's list
  std::string_view Folder;
  std::string_view OldName;
  std::string_view NewName;
  TRenameResult Result = TRenameResult::Failed;
  TRowError Error;
  std::string_view StrandedAt;  // where a file that could go neither back nor on is now
  // The words for Error, with where a stranded file is now; empty for a row that did not fail.
  std::string ErrorText() const;
};

// The outcomes of an undo, one per row of the record in its order, kept small (a result and an
// error a row; names and folders are read from the record when an outcome is asked for), so
// that the undo of a million rows needs little more than its record.
class TUndoOutcomes {
 public:
  TUndoOutcomes() = default;
  // One Unchanged outcome for each row of `run`, whose storage the outcomes share.
  explicit TUndoOutcomes(std::shared_ptr<const TRecordedRun> run);

  std::size_t size() const { return results_.size(); }
  bool empty() const { return results_.empty(); }
  TUndoOutcome operator[](std::size_t k) const;

  TRenameResult Result(std::size_t k) const { return results_[k]; }
  const TRowError& Error(std::size_t k) const { return errors_[k]; }
  void Set(std::size_t k, TRenameResult result, TRowError error = {}) {
    results_[k] = result;
    errors_[k] = error;
  }
  void SetResult(std::size_t k, TRenameResult result) { results_[k] = result; }
  void Strand(std::size_t k, std::string_view name) { stranded_[k] = std::string(name); }

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TUndoOutcome;
    using difference_type = std::ptrdiff_t;
    using reference = TUndoOutcome;
    using pointer = void;
    const_iterator(const TUndoOutcomes* outcomes, std::size_t k) : outcomes_(outcomes), k_(k) {}
    TUndoOutcome operator*() const { return (*outcomes_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++k_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return k_ == other.k_; }

   private:
    const TUndoOutcomes* outcomes_;
    std::size_t k_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  std::shared_ptr<const TRecordedRun> run_;
  std::vector<TRenameResult> results_;
  std::vector<TRowError> errors_;
  std::unordered_map<std::size_t, std::string> stranded_;
};

struct TUndoOptions {
  // The run to take back (an id as a listing shows it, or a record's path); empty for the
  // newest run that is not undone.
  std::string Run;
  // Where the records are; empty for the user's runs folder.
  std::string RecordFolder;
  // What the undo does while another run or undo of ours holds the runs folder (RunsLock.h).
  TLockWait Wait;
  // Told how many of the files to move back are done: before the first step, every kReportEvery
  // (16) steps (StepRunner.h) and after the last; `done` is the steps taken scaled to the number
  // of files, and equals `total` only at the end.
  std::function<void(std::size_t done, std::size_t total)> Progress;
  // Asked before each step whether the user wants the undo to stop (an interrupt): once it says
  // so, with no file waiting under a temporary name, the undo takes no further step, fails every
  // file not yet moved back as NotTried and writes its end as usual (TUndoReport::Stopped).
  std::function<bool()> Stop;
  // A test's stand-in for the program being killed: the undo stops (TStoppedAtStep) before
  // this step, writing nothing more.
  std::size_t StopAfterSteps = std::numeric_limits<std::size_t>::max();
  // How many renames may be under way at once; 0: kCallsInFlight (CallPool.h) where a folder
  // of the rows is on a remote file system (each call a round trip), else one at a time.
  std::size_t CallsInFlight = 0;
};

// What an undo did, one outcome per row of the record in its order.
struct TUndoReport {
  TRunSummary Run;  // the run taken back, as it stood before the undo
  TUndoOutcomes Outcomes;
  TResultCounts Counts;
  std::size_t Damaged = 0;     // rows of the record that could not be read
  std::string RecordEndError;  // why the undo's end could not be written (its renames stand)
  bool Stopped = false;        // the undo stopped early, as asked
};

class TUndo;

// What taking a run back would do, found by reading its record and looking at the files,
// renaming nothing: for each row of the record whether its file goes back (Renamed), is under
// its old name already (Unchanged), or is left alone and why (Failed, with the reason). A plan
// made to be carried out holds the runs folder's lock from before it looked for the run, so
// that what it found still holds when CarryOutUndo acts on it.
class TUndoPlan {
 public:
  TUndoPlan(TUndoPlan&&) noexcept;
  TUndoPlan& operator=(TUndoPlan&&) noexcept;
  ~TUndoPlan();

  // The run to take back, as its record's head and end tell it.
  const TRunSummary& Run() const { return run_; }
  // What each row would do, in the record's order.
  const TUndoOutcomes& Rows() const { return rows_; }
  // Renamed: files that go back; Unchanged: under their old names already; Failed: left alone
  // (rows the record declares but does not hold among them).
  const TResultCounts& Counts() const { return counts_; }
  // Rows of the record that cannot be read.
  std::size_t Damaged() const { return damaged_; }

 private:
  friend class TUndoPlanning;
  friend TUndoReport CarryOutUndo(TUndoPlan plan);
  TUndoPlan();

  std::unique_ptr<TRunsLock> lock_;
  std::unique_ptr<TUndo> undo_;
  TRunSummary run_;
  TUndoOutcomes rows_;
  TResultCounts counts_;
  std::size_t damaged_ = 0;
};

// The counts of a run that died (its record has no end), made true: the rows its record settles
// as its progress lines last told, and of every row after those the ones whose file is under its
// new name now (a run killed loses the lines of its last block at most, but one whose record
// could no longer be written - a full disk - went on renaming without them). Once it has been
// taken back whole by one undo, the files that undo moved back are those the run renamed, so a
// listing counts the same before and after the undo. A run that ended, or was undone otherwise,
// keeps the counts its record gives. A record that cannot be read again marks the summary
// Damaged.
void CountDiedRun(TRunSummary& summary);

// The run an undo of `options` would take back, as a listing shows it. Throws TNothingToUndo,
// or platform::TStateFileError when the runs folder cannot be used.
TRunSummary FindRunToUndo(const TUndoOptions& options);

// Finds the run as FindRunToUndo does and plans its undo, renaming and writing nothing. With
// `toCarryOut` the plan holds the runs folder's lock from before it looks for the run (waiting
// as the options say: TRunsBusy); a plan only shown takes no lock, as listings take none.
// Throws TNothingToUndo (TUndoneAlready for a run named that is undone already), TRecordError
// when the record cannot be read, platform::TStateFileError when the runs folder cannot be used.
TUndoPlan PlanUndo(const TUndoOptions& options, bool toCarryOut);

// Carries out a plan made to be carried out: records the undo before its first rename, moves
// every file the plan found back to its old name (each checked again right before its rename)
// and records the outcomes. Throws TRecordError when the undo cannot be recorded (nothing is
// renamed then).
TUndoReport CarryOutUndo(TUndoPlan plan);

// Takes the run back: PlanUndo (to be carried out), then CarryOutUndo; throws as they do.
TUndoReport UndoRun(const TUndoOptions& options);

// Takes back the run of a record already read (as UndoRun does once it has found it), under the
// lock of the folder the record is in. A record that has grown since it was read (another undo
// appended to it meanwhile) is read again first; TUndoneAlready when that undo took the run back
// whole.
TUndoReport UndoRecordedRun(std::shared_ptr<const TRecordedRun> run, const TUndoOptions& options);

}  // namespace sequora
