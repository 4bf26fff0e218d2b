// Program: sequora-cli from its arguments to its exit code.
#include "cli/Program.h"

#include "base/Version.h"
#include "cli/CliOptions.h"
#include "cli/Exit.h"
#include "cli/HelpText.h"
#include "cli/HistoryAndUndo.h"
#include "cli/OutputStream.h"
#include "cli/PlanAndApply.h"

#ifdef _WIN32
#include "settings/StoredSettings.h"
#endif

namespace sequora {
namespace {

int Run(const std::vector<std::string>& args) {
  TCliOptions options = ParseCliArgs(args);
  if (options.Help || options.Version) {
    TOutputStream out(TOutputStream::TTarget::StdOut);
    out << (options.Help ? UsageText() : std::string("sequora-cli ") + kVersionText + "\n");
    return out.Flush() ? kExitOk : kExitOutputFailed;
  }
  if (options.Settings) {
#ifdef _WIN32
    // What the window would start with takes the place of the first-run values; the options
    // given are read again on top of it. The registry is only read, never created.
    options = ParseCliArgs(args, ReadStoredNaming());
#else
    throw TUsageError("--settings: the window's settings are kept only on Windows");
#endif
  }
  if (options.Undo) return RunUndo(options);
  if (options.History) return RunHistory(options);
  if (options.Paths.empty() && options.FilesFrom.empty())
    throw TUsageError("no paths given (see --help)");
  return RunPlan(options);
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
  try {
    return Run(args);
  } catch (const TUsageError& error) {
    return Fail(kExitUsage, error.what());
  }
}

}  // namespace sequora
