// Exit: sequora-cli's exit codes, and the one way a message ends the program.
#include "cli/Exit.h"

#include "cli/OutputStream.h"

namespace sequora {

int Fail(int exitCode, std::string_view message) {
  TOutputStream err(TOutputStream::TTarget::StdErr);
  err << "sequora-cli: " << message << "\n";
  return exitCode;
}

}  // namespace sequora
