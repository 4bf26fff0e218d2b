// CliRuns: sequora-cli's --undo and --history, from the runs' journals.
#include "cli/CliRuns.h"

#include <algorithm>
#include <set>

#include "cli/CliRun.h"
#include "cli/OutputStream.h"
#include "cli/Progress.h"
#include "cli/TableText.h"
#include "cli/TerminalTable.h"
#include "core/Journal.h"
#include "core/JsonText.h"
#include "core/Undo.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// What --history says of whether a run was taken back.
std::string UndoneText(const TJournal& journal) {
  if (journal.Undos == 0) return "no";
  return CountResults(journal.UndoResults).Failed > 0 ? "partly" : "yes";
}

std::vector<std::string> FoldersOf(const TJournal& journal) {
  std::vector<std::string> folders;
  std::set<std::string> seen;
  for (const TJournalRow& row : journal.Rows) {
    if (seen.insert(row.Folder).second) folders.push_back(row.Folder);
  }
  return folders;
}

}  // namespace

int RunUndo(const TCliOptions& options) {
  std::string error;
  const auto folder = platform::RunsFolder(error);
  if (!folder) return Failure("the recorded runs cannot be found: " + error);
  const std::vector<std::string> paths = JournalPaths(*folder);
  std::string path;
  if (options.Paths.empty()) {
    if (paths.empty()) return UsageError("no run has been recorded yet");
    path = paths.back();
  } else {
    const std::string& wanted = options.Paths.front();
    for (const std::string& candidate : paths) {
      if (RunIdOf(candidate) == wanted || candidate == wanted) path = candidate;
    }
    if (path.empty()) return UsageError("no recorded run '" + wanted + "' (see --history)");
  }
  const auto journal = ReadJournal(path, error);
  if (!journal) return Failure(error);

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
  std::string& buffer = out.Buffer();
  if (options.Json) {
    buffer += "{\"run\":";
    AppendJsonString(buffer, journal->Id);
    buffer += ",\"rows\":[";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const TUndoOutcome& o = outcomes[i];
      if (i > 0) buffer += ',';
      buffer += "{\"index\":";
      AppendNumber(buffer, o.Index);
      buffer += ",\"old\":";
      AppendJsonString(buffer, o.OldName);
      buffer += ",\"new\":";
      AppendJsonString(buffer, o.NewName);
      buffer += ",\"folder\":";
      AppendJsonString(buffer, o.Folder);
      buffer += ",\"result\":\"";
      buffer += ResultWord(o.Result);
      buffer += "\",\"error\":";
      if (o.Result == TRenameResult::Failed) {
        AppendJsonString(buffer, o.Error);
      } else {
        buffer += "null";
      }
      buffer += '}';
      out.MaybeFlush();
    }
    buffer += "]}\n";
  } else {
    // Each row back from its new name to its old one.
    const bool forPeople = StandardOutputIsTerminal();
    std::size_t width = 0;
    for (const TUndoOutcome& o : outcomes) width = std::max(width, CellWidth(o.NewName));
    const TTerminalTable table(outcomes.size(), width, ColourWanted());
    if (forPeople) {
      table.AppendHeading(buffer, "Result");
    } else {
      buffer += "index\tnew\told\tresult\n";
    }
    for (const TUndoOutcome& o : outcomes) {
      std::string note = ResultWord(o.Result);
      if (o.Result == TRenameResult::Failed) note += ": " + o.Error;
      if (forPeople) {
        table.AppendRow(buffer, o.Index, o.NewName, o.OldName, note,
                        o.Result == TRenameResult::Failed);
      } else {
        AppendNumber(buffer, o.Index);
        buffer += '\t';
        AppendTableCell(buffer, o.NewName);
        buffer += '\t';
        AppendTableCell(buffer, o.OldName);
        buffer += '\t';
        AppendTableCell(buffer, note);
        buffer += '\n';
      }
      out.MaybeFlush();
    }
    AppendNumber(buffer, counts.Renamed);
    buffer += " renamed back, ";
    AppendNumber(buffer, counts.Unchanged);
    buffer += " unchanged, ";
    AppendNumber(buffer, counts.Failed);
    buffer += " failed\n";
  }
  const bool reported = out.Flush();
  if (!recorded) return Failure("the undo could not be recorded: " + recordError);
  if (counts.Failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

int RunHistory(const TCliOptions& options) {
  std::string error;
  const auto folder = platform::RunsFolder(error);
  if (!folder) return Failure("the recorded runs cannot be found: " + error);
  TOutputStream out(TOutputStream::TTarget::StdOut);
  std::string& buffer = out.Buffer();
  if (options.Json) {
    buffer += "{\"runs\":[";
  } else {
    buffer += "run\tstarted\trows\trenamed\tfailed\tended\tundone\tfolders\n";
  }
  bool first = true;
  for (const std::string& path : JournalPaths(*folder)) {
    const auto journal = ReadJournal(path, error);
    if (!journal) continue;
    const TResultCounts counts = CountResults(journal->Results);
    const std::vector<std::string> folders = FoldersOf(*journal);
    if (options.Json) {
      if (!first) buffer += ',';
      buffer += "{\"run\":";
      AppendJsonString(buffer, journal->Id);
      buffer += ",\"started\":";
      AppendJsonString(buffer, journal->Started);
      buffer += ",\"rows\":";
      AppendNumber(buffer, journal->Rows.size());
      buffer += ",\"renamed\":";
      AppendNumber(buffer, counts.Renamed);
      buffer += ",\"failed\":";
      AppendNumber(buffer, counts.Failed);
      buffer += journal->Ended ? ",\"ended\":true" : ",\"ended\":false";
      buffer += ",\"undone\":\"" + UndoneText(*journal) + "\",\"folders\":[";
      for (std::size_t f = 0; f < folders.size(); ++f) {
        if (f > 0) buffer += ',';
        AppendJsonString(buffer, folders[f]);
      }
      buffer += "]}";
    } else {
      buffer += journal->Id + '\t' + journal->Started + '\t';
      AppendNumber(buffer, journal->Rows.size());
      buffer += '\t';
      AppendNumber(buffer, counts.Renamed);
      buffer += '\t';
      AppendNumber(buffer, counts.Failed);
      buffer += journal->Ended ? "\tyes\t" : "\tno\t";
      buffer += UndoneText(*journal) + '\t';
      for (std::size_t f = 0; f < folders.size(); ++f) {
        if (f > 0) buffer += "; ";
        AppendTableCell(buffer, folders[f]);
      }
      buffer += '\n';
    }
    first = false;
    out.MaybeFlush();
  }
  if (options.Json) buffer += "]}\n";
  return out.Flush() ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
