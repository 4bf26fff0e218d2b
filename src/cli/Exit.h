// Exit: sequora-cli's exit codes, and the one way a message ends the program.
#pragma once

#include <string_view>

namespace sequora {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRenameFailed = 1;
inline constexpr int kExitOutputFailed = 1;  // standard output refused the text
inline constexpr int kExitUsage = 2;

// Writes "sequora-cli: MESSAGE" as one line on standard error and gives `exitCode`: kExitUsage
// for a usage error, kExitRenameFailed for what stops the work (the journal cannot be written,
// a run cannot be read).
int Fail(int exitCode, std::string_view message);

}  // namespace sequora
