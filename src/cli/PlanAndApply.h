// PlanAndApply: sequora-cli's plan of the paths given and, with --apply, the run that renames
// them, from the options to the exit code.
#pragma once

#include "cli/CliOptions.h"

namespace sequora {

// Reads every path given into one list, shows the plan, and with --apply renames the rows and
// shows their outcomes.
int RunPlan(const TCliOptions& options);

}  // namespace sequora
