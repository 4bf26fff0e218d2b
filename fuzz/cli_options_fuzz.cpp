// Fuzz target: any arguments (the input split at NUL bytes) are read into options or refused
// with a message, never a crash.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/Exit.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  try {
    sequora::ParseCliArgs(args);
  } catch (const sequora::TUsageError& error) {
    // A refusal says why, in one line of text.
    const std::string why = error.what();
    if (why.empty() || why.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
