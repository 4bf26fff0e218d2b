// Program: sequora-cli from its arguments to its exit code: the options read, then the plan
// (and the run), --undo or --history.
#pragma once

#include <string>
#include <vector>

namespace sequora {

// Runs the program on its arguments (UTF-8, without the program's name); returns the exit code.
int RunCli(const std::vector<std::string>& args);

}  // namespace sequora
