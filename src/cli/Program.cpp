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

int RunCli(const std::vector<std::string>& args) {
  TCliParse parse = ParseCliArgs(args);
  if (!parse.Error.empty()) return Fail(kExitUsage, parse.Error);

  if (parse.Options.Help || parse.Options.Version) {
    TOutputStream out(TOutputStream::TTarget::StdOut);
    out << (parse.Options.Help ? UsageText() : std::string("sequora-cli ") + kVersionText + "\n");
    return out.Flush() ? kExitOk : kExitOutputFailed;
  }
  if (parse.Options.Settings) {
#ifdef _WIN32
    // What the window would start with takes the place of the first-run values; the options
    // given are read again on top of it. The registry is only read, never created.
    parse = ParseCliArgs(args, ReadStoredNaming());
#else
    return Fail(kExitUsage, "--settings: the window's settings are kept only on Windows");
#endif
  }
  const TCliOptions& options = parse.Options;
  if (options.Undo) return RunUndo(options);
  if (options.History) return RunHistory(options);
  if (options.Paths.empty() && options.FilesFrom.empty()) {
    return Fail(kExitUsage, "no paths given (see --help)");
  }
  return RunPlan(options);
}

}  // namespace sequora
