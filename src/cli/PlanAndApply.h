// PlanAndApply: sequora-cli's plan of the paths given and, with --apply, the run that renames
// them, from the options to the exit code.
#pragma once

#include "cli/CliOptions.h"
#include "cli/OutputStream.h"
#include "cli/Report.h"

namespace sequora {

// Reads every path given into one list and shows the plan in `report` (written to `out`); with
// --apply renames the rows, unless the plan shows a problem and --skip-problems was not given,
// and shows their outcomes. Throws what stops the work (TUsageError, TRecordError, TRunsBusy).
int RunPlan(const TCliOptions& options, TReport& report, TOutputStream& out);

}  // namespace sequora
