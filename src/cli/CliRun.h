// CliRun: sequora-cli from parsed arguments to the printed plan, the run and the exit code.
#pragma once

#include <string>
#include <vector>

namespace sequora {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRenameFailed = 1;
inline constexpr int kExitOutputFailed = 1;  // standard output refused the text
inline constexpr int kExitUsage = 2;

// Runs the program on its arguments (UTF-8, without the program's name); returns the exit code.
int RunCli(const std::vector<std::string>& args);

}  // namespace sequora
