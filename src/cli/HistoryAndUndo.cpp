// HistoryAndUndo: sequora-cli's --history and --undo, from the runs' records.
#include "cli/HistoryAndUndo.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/Exit.h"
#include "cli/Interrupt.h"
#include "cli/Progress.h"
#include "core/records/RecordReader.h"
#include "core/records/RunRecords.h"
#include "core/undo/Undo.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// A run that ended having renamed nothing has nothing to take back: said, not carried out (an
// undo of it would only record that nothing moved).
bool RenamedNothing(const TUndoPlan& plan) {
  return plan.Run().Ended && plan.Run().Counts.Renamed == 0 && plan.Counts().Renamed == 0 &&
         plan.Counts().Failed == 0;
}

int SayRenamedNothing(const TCliOptions& options, const TUndoPlan& plan, TReport& report,
                      TOutputStream& out) {
  report.UndoPlan(plan);
  out.Flush();
  // The terminal's report says it in its own words; the other forms keep their output whole.
  if (options.Form != TOutputForm::Table || !StandardOutputIsTerminal()) {
    Fail(kExitOk, "run " + plan.Run().Id + " renamed nothing: there is nothing to take back");
  }
  return kExitOk;
}

}  // namespace

int RunUndo(const TCliOptions& options, TReport& report, TOutputStream& out) {
  TUndoOptions undo;
  if (!options.Paths.empty()) undo.Run = options.Paths.front();
  undo.Wait = LockWaitOf(options.Wait);
  if (!options.Apply) {
    // A preview looks at the files and renames nothing: it takes no lock, as listings take none.
    const TUndoPlan plan = PlanUndo(undo, false);
    if (RenamedNothing(plan)) return SayRenamedNothing(options, plan, report, out);
    report.UndoPlan(plan);
    out.Flush();
    const std::size_t left = plan.Counts().Failed;
    if (options.Check && left > 0) {
      return Fail(kExitProblems, std::to_string(left) + (left == 1 ? " file cannot go back"
                                                                   : " files cannot go back"));
    }
    return kExitOk;
  }
  const TInterruptGuard interrupts;
  undo.Stop = TInterruptGuard::StopQuestion();
  TProgressLine undoing(!options.Json() && StandardErrorIsTerminal(), "Undoing");
  undo.Progress = [&undoing](std::size_t done, std::size_t total) { undoing.Report(done, total); };
  TUndoPlan plan = PlanUndo(undo, true);
  if (RenamedNothing(plan)) return SayRenamedNothing(options, plan, report, out);
  report.UndoStarts(plan);
  // Output that cannot be written stops the undo before its first rename, as it stops a run.
  if (!out.Flush() || !out.StillOpen()) return kExitOutputFailed;
  const TUndoReport done = CarryOutUndo(std::move(plan));
  undoing.Finish();
  report.UndoEnded(done, TEnding{StopSignal()});
  if (!done.RecordEndError.empty()) {
    return Fail(kExitRenameFailed, "the undo could not be recorded: " + done.RecordEndError);
  }
  return done.Counts.Failed > 0 ? kExitRenameFailed : kExitOk;
}

int RunHistory(TReport& report) {
  const std::optional<std::string> folder = platform::ExistingRunsFolder();
  std::vector<TRunSummary> runs;
  for (const TRecordFile& record : folder ? RecordFiles(*folder) : std::vector<TRecordFile>()) {
    TRunSummary& run = runs.emplace_back(SummarizeRecordedRun(record.Path));
    CountDiedRun(run);
  }
  report.History(runs);
  return kExitOk;
}

}  // namespace sequora
