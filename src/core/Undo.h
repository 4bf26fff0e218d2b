// Undo: takes a run back from its journal alone, whole or what remains of it, even after a
// crash in the middle of it: every file goes back from its new name (or the temporary name it
// was parked under) to its old name, never replacing anything, and only when the file found
// there is the very file the run renamed.
#pragma once

#include <string>
#include <vector>

#include "core/Journal.h"

namespace sequora {

// What undoing one row of the run did: Renamed when the file is back under its old name,
// Unchanged when it was there already (never renamed, or undone before), Failed with the reason
// when it was left alone.
struct TUndoOutcome {
  std::size_t Index = 0;
  std::string Folder;
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;
};

// Undoes the run in an order that frees every old name before it is taken again (the reverse of
// the run's own order, cycles through a temporary name), one outcome per row of the journal in
// its order.
std::vector<TUndoOutcome> UndoRun(const TJournal& journal);

}  // namespace sequora
