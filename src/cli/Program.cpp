// Program: sequora-cli from its arguments to its exit code, and the one place where what stops
// the work is caught and shown.
#include "cli/Program.h"

#include <memory>

#include "base/Version.h"
#include "cli/CliOptions.h"
#include "cli/Exit.h"
#include "cli/HelpText.h"
#include "cli/HistoryAndUndo.h"
#include "cli/Interrupt.h"
#include "cli/OutputStream.h"
#include "cli/PlanAndApply.h"
#include "cli/ReportForms.h"
#include "core/records/RecordWriter.h"
#include "core/undo/Undo.h"

#ifdef _WIN32
#include "settings/StoredSettings.h"
#endif

namespace sequora {
namespace {

TCliOptions ReadOptions(const std::vector<std::string>& args) {
  TCliOptions options = ParseCliArgs(args);
  if (options.Settings && !options.Help && !options.Version) {
#ifdef _WIN32
    // What the window would start with takes the place of the first-run values; the options
    // given are read again on top of it. The registry is only read, never created.
    options = ParseCliArgs(args, ReadStoredNaming());
#else
    throw TUsageError("--settings: the window's settings are kept only on Windows");
#endif
  }
  return options;
}

int Work(const TCliOptions& options, TReport& report, TOutputStream& out) {
  if (options.Undo) return RunUndo(options, report, out);
  if (options.History) return RunHistory(report);
  if (options.Paths.empty() && options.FilesFrom.empty())
    throw TUsageError("no paths given (see --help)");
  return RunPlan(options, report, out);
}

// What the work's exception, caught a moment ago, means for the user: its words and the exit
// code.
int Show(const TCliOptions& options, TOutputStream& out) {
  try {
    throw;
  } catch (const TUsageError& error) {
    return Fail(kExitUsage, error.what());
  } catch (const TUndoneAlready& done) {
    // What was asked for is so already: said, and not a failure.
    out << done.what() << "\n";
    return kExitOk;
  } catch (const TNothingToUndo& nothing) {
    if (nothing.LeftAlone.empty()) return Fail(kExitUsage, nothing.what());
    return Fail(kExitUsage, std::string(nothing.what()) + " (--undo " + nothing.LeftAlone +
                                " --apply tries them again)");
  } catch (const TRecordError& error) {
    // A run cannot start without its record; a run may go without one when asked.
    if (options.Apply && !options.Undo) {
      return Fail(kExitRenameFailed,
                  std::string(error.what()) + "; --no-record runs without a record");
    }
    return Fail(kExitRenameFailed, error.what());
  } catch (const std::exception& error) {
    return Fail(kExitRenameFailed, error.what());
  }
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
  TCliOptions options;
  try {
    options = ReadOptions(args);
  } catch (const TUsageError& error) {
    return Fail(kExitUsage, error.what());
  }
  TOutputStream out(TOutputStream::TTarget::StdOut);
  int code = kExitOk;
  if (options.Help || options.Version) {
    out << (options.Help ? UsageText() : std::string("sequora-cli ") + kVersionText + "\n");
  } else {
    const std::unique_ptr<TReport> report = MakeReport(options, out);
    try {
      code = Work(options, *report, out);
    } catch (const std::exception& error) {
      // What the report opened is closed first, so that the output is whole as far as it goes.
      report->Abandon(error.what());
      code = Show(options, out);
    }
  }
  out.Flush();
  // A signal asked the work to stop, and the report says how far it came: the program ends as
  // the signal would have ended it (the shell sees 128 + its number).
  if (const int signal = StopSignal(); signal != 0) {
    EndBySignal(signal);
    return 128 + signal;
  }
  const TOutputFailure& failure = StandardOutputFailure();
  if (failure.PipeClosed) {
    // The reader went away (`| head -1`): ended quietly, as other tools are, by the signal a
    // write to a closed pipe gives.
    EndBySignal(kSignalPipe);
    return 128 + kSignalPipe;
  }
  if (failure.Refused) {
    Fail(kExitOutputFailed, "write error: " + failure.Error);
    return code == kExitOk ? kExitOutputFailed : code;
  }
  return code;
}

}  // namespace sequora
