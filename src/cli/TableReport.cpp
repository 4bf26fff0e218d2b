// TableReport: the plan, a run's outcomes, an undo's outcomes and the recorded runs as text
// tables.
#include "cli/TableReport.h"

#include "cli/JsonReport.h"

#include <algorithm>

#include "cli/TableText.h"
#include "cli/TerminalTable.h"
#include "core/JsonWriter.h"
#include "core/Status.h"

namespace sequora {

void WritePlanTable(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                    const TPlanProblems& problems) {
  out << "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\n";
  std::string& buffer = out.Buffer();
  TTimeTexts times;
  // Rows listed together mostly share their folder and their attributes: each cell is made once
  // for a run of equal values.
  std::size_t folder = list.Count() > 0 ? list.FolderIndex(0) : 0;
  std::string folderCell;
  if (list.Count() > 0) AppendTableCell(folderCell, list.FolderText(0));
  std::int32_t attributes = list.Count() > 0 ? list.Attributes(0) : 0;
  std::string attributeLetters = AttributeLetters(attributes);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view newName = names[i];
    const bool shows = list.ShowsSizeAndTime(i);
    if (list.FolderIndex(i) != folder) {
      folder = list.FolderIndex(i);
      folderCell.clear();
      AppendTableCell(folderCell, list.FolderText(i));
    }
    if (list.Attributes(i) != attributes) {
      attributes = list.Attributes(i);
      attributeLetters = AttributeLetters(attributes);
    }
    AppendNumber(buffer, i);
    buffer += '\t';
    AppendTableCell(buffer, list.OldName(i));
    buffer += '\t';
    AppendTableCell(buffer, newName);
    buffer += '\t';
    buffer += folderCell;
    buffer += '\t';
    if (shows) AppendNumber(buffer, list.Size(i));
    buffer += '\t';
    if (shows) AppendTableCell(buffer, times.Table(list, i));
    buffer += '\t';
    buffer += attributeLetters;
    buffer += '\t';
    AppendTableCell(buffer, problems.Text(i, newName));
    buffer += '\n';
    out.MaybeFlush();
  }
}

void WritePlanForPeople(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                        const TPlanProblems& problems) {
  std::size_t oldWidth = 0;
  for (std::size_t i = 0; i < list.Count() && i < 10000; ++i)
    oldWidth = std::max(oldWidth, CellWidth(list.OldName(i)));
  const TTerminalTable table(list.Count(), oldWidth, ColourWanted());
  std::string& buffer = out.Buffer();
  table.AppendHeading(buffer, "Problem");
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view newName = names[i];
    const std::string problem = problems.Text(i, newName);
    table.AppendRow(buffer, i, list.OldName(i), newName, problem, !problem.empty());
    out.MaybeFlush();
  }
}

void WriteOutcomeTable(TOutputStream& out, const TRunOutcomes& outcomes) {
  out << "\nindex\told\tnew\tresult\n";
  std::string& buffer = out.Buffer();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    AppendNumber(buffer, i);
    buffer += '\t';
    AppendTableCell(buffer, outcomes.OldName(i));
    buffer += '\t';
    AppendTableCell(buffer, outcomes.NewName(i));
    buffer += '\t';
    buffer += ResultWord(outcomes.Result(i));
    if (outcomes.Result(i) == TRenameResult::Failed) {
      buffer += ": ";
      AppendTableCell(buffer, outcomes.ErrorText(i));
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

void WriteOutcomesForPeople(TOutputStream& out, const TRunOutcomes& outcomes) {
  std::size_t oldWidth = 0;
  for (std::size_t i = 0; i < outcomes.size() && i < 10000; ++i) {
    oldWidth = std::max(oldWidth, CellWidth(outcomes.OldName(i)));
  }
  const TTerminalTable table(outcomes.size(), oldWidth, ColourWanted());
  std::string& buffer = out.Buffer();
  buffer += '\n';
  table.AppendHeading(buffer, "Result");
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const bool failed = outcomes.Result(i) == TRenameResult::Failed;
    std::string note = ResultWord(outcomes.Result(i));
    if (failed) note += ": " + outcomes.ErrorText(i);
    table.AppendRow(buffer, i, outcomes.OldName(i), outcomes.NewName(i), note, failed);
    out.MaybeFlush();
  }
}

void WriteRunCounts(TOutputStream& out, const TRunOutcomes& outcomes, bool forPeople,
                    const std::string& runId) {
  std::string& buffer = out.Buffer();
  AppendNumber(buffer, outcomes.CountOf(TRenameResult::Renamed));
  buffer += " renamed, ";
  AppendNumber(buffer, outcomes.CountOf(TRenameResult::Unchanged));
  buffer += " unchanged, ";
  AppendNumber(buffer, outcomes.CountOf(TRenameResult::Failed));
  buffer += " failed\n";
  if (forPeople && !runId.empty())
    buffer += "Recorded as run " + runId + "; sequora-cli --undo takes it back.\n";
}

void WriteUndoTable(TOutputStream& out, const TUndoReport& report, bool forPeople) {
  const std::vector<TUndoOutcome>& outcomes = report.Outcomes;
  const TResultCounts& counts = report.Counts;
  std::string& buffer = out.Buffer();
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

void WriteHistoryTable(TOutputStream& out, const std::vector<TRunSummary>& runs) {
  std::string& buffer = out.Buffer();
  buffer += "run\tstarted\trows\trenamed\tfailed\tended\tundone\tfolders\n";
  for (const TRunSummary& run : runs) {
    buffer += run.Id + '\t' + run.Started + '\t';
    AppendNumber(buffer, run.Rows);
    buffer += '\t';
    AppendNumber(buffer, run.Counts.Renamed);
    buffer += '\t';
    AppendNumber(buffer, run.Counts.Failed);
    buffer += run.Ended ? "\tyes\t" : "\tno\t";
    buffer += run.Damaged ? "damaged" : UndoneWord(run.Undone);
    buffer += '\t';
    const std::vector<std::string> folders = FoldersShown(run);
    for (std::size_t f = 0; f < folders.size(); ++f) {
      if (f > 0) buffer += "; ";
      AppendTableCell(buffer, folders[f]);
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

}  // namespace sequora
