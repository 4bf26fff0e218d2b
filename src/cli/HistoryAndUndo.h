// HistoryAndUndo: sequora-cli's --history and --undo, from the runs' records.
#pragma once

#include "cli/CliOptions.h"

namespace sequora {

// Takes back the latest recorded run, or the one named; the same outcomes, JSON and exit codes
// as --apply.
int RunUndo(const TCliOptions& options);

// Lists the recorded runs, oldest first.
int RunHistory(const TCliOptions& options);

}  // namespace sequora
