// Exit: sequora-cli's exit codes, the error that stops the program as misused, and the one way a
// message ends the program.
#pragma once

#include <string_view>

#include "components/kcTypes.h"

namespace sequora {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRenameFailed = 1;
inline constexpr int kExitProblems = 1;      // --check or --all-or-nothing found a problem
inline constexpr int kExitOutputFailed = 1;  // standard output refused the text
inline constexpr int kExitUsage = 2;

// The command line asks for something the program cannot do as asked: an unknown option, a
// value out of range, a path that cannot be a row. Its message says what to give instead; the
// program ends with kExitUsage before anything is renamed.
class TUsageError : public Exception {
 public:
  using Exception::Exception;
};

// Writes "sequora-cli: MESSAGE" as one line on standard error and gives `exitCode`: kExitUsage
// for a usage error, kExitRenameFailed for what stops the work (the record cannot be written,
// a run cannot be read).
int Fail(int exitCode, std::string_view message);

}  // namespace sequora
