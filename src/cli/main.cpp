// sequora-cli: the renaming core from the command line, for scripts, previews and benchmarks.
#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "cli/Program.h"

#ifdef _WIN32
#include "base/Utf16.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(argc > 0 ? argc - 1 : 0);
  for (int i = 1; i < argc; ++i) args.push_back(sequora::Narrow(argv[i]));
  return sequora::RunCli(args);
}
#else
int main(int argc, char** argv) {
  // Collation of old names and the Time column follow the user's locale.
  std::setlocale(LC_ALL, "");
  // A reader that goes away (`sequora-cli --apply ... | head -1`) makes a write fail like any
  // other output error, reported by the exit code, instead of ending the program in the middle
  // of a run.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return sequora::RunCli(args);
}
#endif
