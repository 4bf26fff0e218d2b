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
#include "core/JournalReader.h"
#include "core/RunRecords.h"
#include "core/JsonText.h"
#include "core/Undo.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// What --history says of whether a run was taken back.
std::string UndoneText(TUndoState state) {
  // Done has no return of its own: it breaks out to the "yes" at the end, as would a value outside
  // the four cases. The table and the JSON both take their words from here.
  switch (state) {
    case TUndoState::None: return "no";
    case TUndoState::Interrupted: return "interrupted";
    case TUndoState::Partly: return "partly";
    case TUndoState::Done: break;
  }
  return "yes";
}

// The folders a listing names: the first few, then how many more.
std::vector<std::string> FoldersOf(const TRunSummary& run) {
  // Folders may hold fewer names than FolderCount tells. With 3 names and a count of 5 the list
  // gets a fourth entry, "and 2 more", so the last entry is not always a path. The comparison also
  // keeps the unsigned subtraction from wrapping round.
  std::vector<std::string> folders = run.Folders;
  if (run.FolderCount > folders.size()) {
    folders.push_back("and " + std::to_string(run.FolderCount - folders.size()) + " more");
  }
  return folders;
}

}  // namespace

// The undo is over before its report is written, so output that cannot be written changes the exit
// code but not what was renamed back.
int RunUndo(const TCliOptions& options) {
  TUndoOptions undo;
  // With no path given, Run keeps its default and the choice of run is left to UndoRun.
  if (!options.Paths.empty()) undo.Run = options.Paths.front();
  TUndoReport report;
  try {
    // The particular outcomes are caught ahead of the general one, since the first handler that
    // fits wins. A run already undone exits with 0, nothing to undo with 2, and other errors
    // caught here with 1.
    report = UndoRun(undo);
  } catch (const TUndoneAlready& done) {
    // What was asked for is so already: said, and not a failure.
    TOutputStream out(TOutputStream::TTarget::StdOut);
    out << done.what() << "\n";
    return out.Flush() ? kExitOk : kExitOutputFailed;
  } catch (const TNothingToUndo& nothing) {
    return UsageError(nothing.what());
  } catch (const Exception& error) {
    return Failure(error.what());
  }
  const std::vector<TUndoOutcome>& outcomes = report.Outcomes;
  const TResultCounts& counts = report.Counts;

  TOutputStream out(TOutputStream::TTarget::StdOut);
  std::string& buffer = out.Buffer();
  if (options.Json) {
    buffer += "{\"run\":";
    AppendJsonString(buffer, report.Run.Id);
    buffer += ",\"rows\":[";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const TUndoOutcome& o = outcomes[i];
      if (i > 0) buffer += ',';
      buffer += "{\"index\":";
      // The number shown is the outcome's own Index; the loop's i only decides whether a comma
      // comes first.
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
        AppendJsonString(buffer, o.ErrorText());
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
    // The new name stands in the left column here, so its width is the one measured, over all
    // rows.
    for (const TUndoOutcome& o : outcomes) width = std::max(width, CellWidth(o.NewName));
    const TTerminalTable table(outcomes.size(), width, ColourWanted());
    if (forPeople) {
      table.AppendHeading(buffer, "Result");
    } else {
      buffer += "index\tnew\told\tresult\n";
    }
    for (const TUndoOutcome& o : outcomes) {
      std::string note = ResultWord(o.Result);
      if (o.Result == TRenameResult::Failed) note += ": " + o.ErrorText();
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
        // The note may carry an error's text, so it goes through the cell writer like the names.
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
    if (report.Damaged > 0) {
      AppendNumber(buffer, report.Damaged);
      buffer += " rows of the record cannot be read and were left alone\n";
    }
  }
  // The report is flushed first, so that it comes before a message on standard error. An
  // unfinished record is then told ahead of failed rows, and those ahead of unwritable output; all
  // three exit with 1.
  const bool reported = out.Flush();
  if (!report.RecordEndError.empty()) {
    return Failure("the undo could not be recorded: " + report.RecordEndError);
  }
  if (counts.Failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

int RunHistory(const TCliOptions& options) {
  std::string folder;
  try {
    // The folder is looked up before anything is written, so a failure here leaves standard output
    // empty.
    folder = platform::RunsFolder();
  } catch (const Exception& error) {
    return Failure(std::string("the recorded runs cannot be found: ") + error.what());
  }
  TOutputStream out(TOutputStream::TTarget::StdOut);
  std::string& buffer = out.Buffer();
  if (options.Json) {
    buffer += "{\"runs\":[";
  } else {
    buffer += "run\tstarted\trows\trenamed\tfailed\tended\tundone\tfolders\n";
  }
  bool first = true;
  for (const TRecordFile& record : RecordFiles(folder)) {
    const TRunSummary run = SummarizeRecordedRun(record.Path);
    const std::vector<std::string> folders = FoldersOf(run);
    // The table has one column for both facts, and damage wins there. A damaged run that was
    // partly undone shows "damaged" in the table, but "undone":"partly" with "damaged":true in the
    // JSON.
    const std::string undone = run.Damaged ? "damaged" : UndoneText(run.Undone);
    if (options.Json) {
      if (!first) buffer += ',';
      buffer += "{\"run\":";
      AppendJsonString(buffer, run.Id);
      buffer += ",\"started\":";
      AppendJsonString(buffer, run.Started);
      buffer += ",\"rows\":";
      AppendNumber(buffer, run.Rows);
      buffer += ",\"renamed\":";
      AppendNumber(buffer, run.Counts.Renamed);
      buffer += ",\"failed\":";
      AppendNumber(buffer, run.Counts.Failed);
      buffer += run.Ended ? ",\"ended\":true" : ",\"ended\":false";
      // UndoneText gives only fixed plain words, so they need no JSON escaping.
      buffer += ",\"undone\":\"" + UndoneText(run.Undone) + "\"";
      buffer += run.Damaged ? ",\"damaged\":true" : ",\"damaged\":false";
      buffer += ",\"folders\":[";
      for (std::size_t f = 0; f < folders.size(); ++f) {
        if (f > 0) buffer += ',';
        AppendJsonString(buffer, folders[f]);
      }
      buffer += "]}";
    } else {
      buffer += run.Id + '\t' + run.Started + '\t';
      AppendNumber(buffer, run.Rows);
      buffer += '\t';
      AppendNumber(buffer, run.Counts.Renamed);
      buffer += '\t';
      AppendNumber(buffer, run.Counts.Failed);
      buffer += run.Ended ? "\tyes\t" : "\tno\t";
      buffer += undone + '\t';
      for (std::size_t f = 0; f < folders.size(); ++f) {
        // The folders share one cell, parted by "; ", so a row keeps its eight columns however
        // many there are.
        if (f > 0) buffer += "; ";
        AppendTableCell(buffer, folders[f]);
      }
      buffer += '\n';
    }
    first = false;
    out.MaybeFlush();
  }
  // With no records this leaves {"runs":[]}, and the table is its heading alone. Damaged or failed
  // runs in the listing do not change the exit code.
  if (options.Json) buffer += "]}\n";
  return out.Flush() ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
