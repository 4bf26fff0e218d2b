// HistoryAndUndo: sequora-cli's --history and --undo, from the runs' records.
#pragma once

#include "cli/CliOptions.h"
#include "cli/OutputStream.h"
#include "cli/Report.h"

namespace sequora {

// Shows what taking back the latest recorded run (or the one named) would do, renaming nothing;
// with --apply takes it back and shows the outcomes. Throws what stops the work
// (TNothingToUndo, TRecordError, TRunsBusy, platform::TStateFileError).
int RunUndo(const TCliOptions& options, TReport& report, TOutputStream& out);
// Lists the recorded runs, oldest first.
int RunHistory(TReport& report);

}  // namespace sequora
