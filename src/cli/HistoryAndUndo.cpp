// HistoryAndUndo: sequora-cli's --history and --undo, from the runs' records.
#include "cli/HistoryAndUndo.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/Exit.h"
#include "cli/JsonReport.h"
#include "cli/OutputStream.h"
#include "cli/Progress.h"
#include "cli/TableReport.h"
#include "core/records/RecordReader.h"
#include "core/records/RunRecords.h"
#include "core/undo/Undo.h"
#include "platform/StateFiles.h"

namespace sequora {

int RunUndo(const TCliOptions& options) {
  TUndoOptions undo;
  if (!options.Paths.empty()) undo.Run = options.Paths.front();
  undo.Wait = LockWaitOf(options.Wait);
  TProgressLine undoing(!options.Json && StandardErrorIsTerminal(), "Undoing");
  undo.Progress = [&undoing](std::size_t done, std::size_t total) { undoing.Report(done, total); };
  TUndoReport report;
  try {
    report = UndoRun(undo);
  } catch (const TUndoneAlready& done) {
    // What was asked for is so already: said, and not a failure.
    TOutputStream out(TOutputStream::TTarget::StdOut);
    out << done.what() << "\n";
    return out.Flush() ? kExitOk : kExitOutputFailed;
  } catch (const TNothingToUndo& nothing) {
    if (!nothing.LeftAlone.empty()) {
      return Fail(kExitUsage, std::string(nothing.what()) + " (--undo " + nothing.LeftAlone +
                                  " tries them again)");
    }
    return Fail(kExitUsage, nothing.what());
  } catch (const Exception& error) {
    return Fail(kExitRenameFailed, error.what());
  }
  undoing.Finish();

  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (options.Json) {
    WriteUndoJson(out, report.Run.Id, report.Outcomes);
  } else {
    const bool forPeople = StandardOutputIsTerminal();
    WriteUndoTable(out, report, forPeople);
    if (forPeople) WriteUndoCounts(out, report, true);
  }
  const bool reported = out.Flush();
  if (!options.Json && !StandardOutputIsTerminal()) {
    TOutputStream err(TOutputStream::TTarget::StdErr);
    WriteUndoCounts(err, report, false);
  }
  if (!report.RecordEndError.empty()) {
    return Fail(kExitRenameFailed, "the undo could not be recorded: " + report.RecordEndError);
  }
  if (report.Counts.Failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

int RunHistory(const TCliOptions& options) {
  std::optional<std::string> folder;
  try {
    folder = platform::ExistingRunsFolder();
  } catch (const Exception& error) {
    return Fail(kExitRenameFailed,
                std::string("the recorded runs cannot be found: ") + error.what());
  }
  std::vector<TRunSummary> runs;
  for (const TRecordFile& record : folder ? RecordFiles(*folder) : std::vector<TRecordFile>()) {
    TRunSummary& run = runs.emplace_back(SummarizeRecordedRun(record.Path));
    try {
      CountDiedRun(run);
    } catch (const Exception&) {
      run.Damaged = true;
    }
  }
  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (options.Json) {
    WriteHistoryJson(out, runs);
  } else {
    if (StandardOutputIsTerminal()) {
      WriteHistoryForPeople(out, runs);
    } else {
      WriteHistoryTable(out, runs);
    }
  }
  return out.Flush() ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
