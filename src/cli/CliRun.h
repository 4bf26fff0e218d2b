// CliRun: sequora-cli from parsed arguments to the printed plan, the run and the exit code.
#pragma once

#include <string>
#include <vector>

#include "core/JsonWriter.h"
#include "core/RowOutcome.h"

namespace sequora {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRenameFailed = 1;
inline constexpr int kExitOutputFailed = 1;  // standard output refused the text
inline constexpr int kExitUsage = 2;

// A usage error's line on standard error; gives kExitUsage.
int UsageError(const std::string& message);

// A message that ends the program (the journal cannot be written, a run cannot be read): a line
// on standard error; gives kExitRenameFailed.
int Failure(const std::string& message);

// Runs the program on its arguments (UTF-8, without the program's name); returns the exit code.
int RunCli(const std::vector<std::string>& args);

}  // namespace sequora
