// HistoryAndUndo: sequora-cli's --history and --undo, from the runs' journals.
#include "cli/HistoryAndUndo.h"

#include <string>
#include <vector>

#include "cli/Exit.h"
#include "cli/JsonReport.h"
#include "cli/OutputStream.h"
#include "cli/Progress.h"
#include "cli/RunSummary.h"
#include "cli/TableReport.h"
#include "core/Journal.h"
#include "core/Undo.h"
#include "platform/StateFiles.h"

namespace sequora {

int RunUndo(const TCliOptions& options) {
  std::string error;
  const auto folder = platform::RunsFolder(error);
  if (!folder) return Fail(kExitRenameFailed, "the recorded runs cannot be found: " + error);
  const std::vector<std::string> paths = JournalPaths(*folder);
  std::string path;
  if (options.Paths.empty()) {
    if (paths.empty()) return Fail(kExitUsage, "no run has been recorded yet");
    path = paths.back();
  } else {
    const std::string& wanted = options.Paths.front();
    for (const std::string& candidate : paths) {
      if (RunIdOf(candidate) == wanted || candidate == wanted) path = candidate;
    }
    if (path.empty()) return Fail(kExitUsage, "no recorded run '" + wanted + "' (see --history)");
  }
  const auto journal = ReadJournal(path, error);
  if (!journal) return Fail(kExitRenameFailed, error);

  const std::vector<TUndoOutcome> outcomes = UndoRun(*journal);
  std::vector<TJournalResult> results;
  results.reserve(outcomes.size());
  for (const TUndoOutcome& outcome : outcomes)
    results.push_back({outcome.Index, outcome.Result, outcome.Error});
  const TResultCounts counts = CountResults(results);
  std::string recordError;
  // A run that stopped before its record was whole renamed nothing: there is nothing to note.
  const bool recorded = journal->Rows.empty() || AppendUndo(path, results, recordError);

  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (options.Json) {
    WriteUndoJson(out, journal->Id, outcomes);
  } else {
    WriteUndoTable(out, outcomes, counts, StandardOutputIsTerminal());
  }
  const bool reported = out.Flush();
  if (!recorded) return Fail(kExitRenameFailed, "the undo could not be recorded: " + recordError);
  if (counts.Failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

int RunHistory(const TCliOptions& options) {
  std::string error;
  const auto folder = platform::RunsFolder(error);
  if (!folder) return Fail(kExitRenameFailed, "the recorded runs cannot be found: " + error);
  std::vector<TRunSummary> runs;
  for (const std::string& path : JournalPaths(*folder)) {
    const auto journal = ReadJournal(path, error);
    if (journal) runs.push_back(SummariseRun(*journal));
  }
  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (options.Json) {
    WriteHistoryJson(out, runs);
  } else {
    WriteHistoryTable(out, runs);
  }
  return out.Flush() ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
