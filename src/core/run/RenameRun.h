// RenameRun: gives every row its new name inside the folder its facts were read in, in list
// order or in an order that frees every name before it is taken, never replacing; recorded
// before its first rename when asked, so that it can be taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/list/FileList.h"
#include "core/records/RecordWriter.h"
#include "core/records/RunsLock.h"
#include "core/names/NewNames.h"
#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"
#include "core/list/RunOutcomes.h"

namespace sequora {

// In which order the rows are renamed: the list's, or one that frees every name before it is
// taken (renumbering a set in place: 1, 2, 3 -> 2, 3, 4; cycles through a temporary name).
enum class TRunOrder { List, Safe };

struct TRunOptions {
  TRunOrder Order = TRunOrder::List;
  // Whether the run is recorded before its first rename, so that it can be taken back: in the
  // user's runs folder, or in RecordFolder when that is given.
  bool Record = false;
  std::string RecordFolder;
  // Runs and undos of ours exclude each other (RunsLock.h): a recorded run holds its runs
  // folder's lock from before it looks at a folder to its end, waiting for another run or undo
  // as `Wait` says. An unrecorded run holds the user's lock too when LockUnrecorded is set (and
  // the user's runs folder can be used), so that no undo moves its files under it.
  TLockWait Wait;
  bool LockUnrecorded = false;
  // Told how many of the rows are done: before the first step, every kReportEvery (16) steps
  // (StepRunner.h) and after the last. `done` is the steps taken scaled to the row count, as a
  // safe order may take more steps than there are rows; it equals `total` only at the end.
  std::function<void(std::size_t done, std::size_t total)> Progress;
  // Asked before each step whether the user wants the run to stop (an interrupt): once it says
  // so, with no file waiting under a temporary name, the run takes no further step, leaves every
  // row not yet tried Unchanged with the error NotTried (under its old name, as its record
  // counts it) and writes its end as usual (TRunOutcomes::Stopped).
  std::function<bool()> Stop;
  // A test's stand-in for the program being killed: the run stops (TStoppedAtStep) before this
  // step, writing nothing more.
  std::size_t StopAfterSteps = std::numeric_limits<std::size_t>::max();
  // How many renames may be under way at once; 0: kCallsInFlight (CallPool.h) where a folder
  // of the rows is on a remote file system (each call a round trip), else one at a time.
  std::size_t CallsInFlight = 0;
};

// Renames every row to `newNames` (composed for the plan just shown). A row whose new name is
// its old one is unchanged when its file is still there, else it fails as not found. Every
// rename happens by name inside the folder the row was read in, and only while that name holds
// the very file the row was read from; a folder whose path no longer leads to it (renamed
// away, replaced by another folder or a link) fails all its rows. The list itself is not
// changed: TFileList::KeepFailedRows takes the outcomes back to it.
// When recorded, the record is on the disk before the first rename; TRecordError when it
// cannot be (nothing is renamed), TRunsBusy when another run or undo of ours is under way and
// the options say not to wait.
TRunOutcomes RunRenames(const TFileList& list, TNewNames newNames, const TRunOptions& options);

}  // namespace sequora
