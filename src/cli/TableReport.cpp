// TableReport: the plan, a run's outcomes, an undo's outcomes and the recorded runs as text
// tables.
#include "cli/TableReport.h"

#include "cli/JsonReport.h"

#include <algorithm>

#include "cli/CliOptions.h"
#include "cli/TableText.h"
#include "cli/TerminalTable.h"
#include "core/json/JsonWriter.h"
#include "core/list/Status.h"
#include "core/media/TakenClock.h"
#include "platform/NumberText.h"

namespace sequora {
namespace {

// The folders of a run as one cell: "a; b; and 3 more".
std::string FolderList(const TRunSummary& run) {
  std::string text;
  const std::vector<std::string> folders = FoldersShown(run);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    // The separator goes before each folder but the first, so a single folder stands alone and
    // nothing trails after the last.
    if (f > 0) text += "; ";
    text += folders[f];
  }
  return text;
}

// A count as people read it, its digits grouped as their locale groups them; as plain digits
// for a pipe or a file, which programs read.
void AppendCount(std::string& buffer, std::uint64_t count, bool forPeople) {
  if (forPeople) {
    buffer += platform::GroupedNumber(count);
  } else {
    AppendNumber(buffer, count);
  }
}

}  // namespace

// Writes the plan for programs in one pass: a tab-separated table needs no widths, so no row is
// looked at before its turn. Each row gets the same number of tabs as the heading, even where a
// cell is empty, because a reader finds the columns by counting them.
void WritePlanTable(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                    const TPlanProblems& problems) {
  // Columns that later options brought come last, so that a script that reads the first ones
  // by their places reads them still.
  const bool byTaken = list.Sort() == TSortKey::Taken;
  // The heading ends with "taken" under the same condition that adds the cell at the end of each
  // row; the two must change together.
  out << "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged"
      << (byTaken ? "\ttaken\n" : "\n");
  // This is the stream's own buffer, not a copy: the cells are appended straight to it, and
  // MaybeFlush is called only between whole rows.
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
    // Comparing indexes is cheaper than escaping the text again. With 1,000 rows in two folders
    // listed one after the other, the folder is escaped twice: once before the loop and once here.
    if (list.FolderIndex(i) != folder) {
      folder = list.FolderIndex(i);
      // AppendTableCell adds to what is there, so the last folder's text must go first.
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
    // A row that does not show its size and time leaves both cells empty, but the tabs around them
    // stay.
    if (shows) AppendNumber(buffer, list.Size(i));
    buffer += '\t';
    if (shows) AppendTableCell(buffer, times.Table(list, i));
    buffer += '\t';
    buffer += attributeLetters;
    buffer += '\t';
    AppendTableCell(buffer, problems.Text(i, newName));
    // The names are compared as they are, not as the escaped cells written above.
    buffer += newName == list.OldName(i) ? "\tyes" : "\tno";
    if (byTaken) {
      buffer += '\t';
      // A file with no date taken gets an empty cell here, where the table for people says "none".
      if (const std::optional<TTakenTime> taken = list.Taken(i)) buffer += FormatTakenTime(*taken);
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

namespace {

// Rows measured for the columns' widths: enough to see the names' lengths, few enough that a
// million rows do not wait for a pass of their own.
constexpr std::size_t kMeasured = 10000;

using TColumn = TTerminalTable::TColumn;
using TAlign = TTerminalTable::TAlign;

// The columns of a table of names: "#", the name before, the arrow, the name after, the folder
// when the rows come from more than one, the date taken when the rows are sorted by it, and the
// last column's heading.
std::vector<TColumn> NameColumns(std::string before, std::string after, bool folders,
                                 std::string last, bool taken = false) {
  // The columns stand in a fixed order: number, two names, then Folder and Taken if wanted, then
  // the last one. The callers that build rows must push their cells in this order and under the
  // same conditions, or the cells end up under the wrong headings.
  std::vector<TColumn> columns{{"#", TAlign::Right, false, 1},
                               {std::move(before), TAlign::Left, false, 8},
                               {std::move(after), TAlign::Left, true, 8}};
  if (folders) columns.push_back({"Folder", TAlign::Left, false, 8});
  if (taken) columns.push_back({"Taken", TAlign::Left, false, 10});
  columns.push_back({std::move(last), TAlign::Left, false, 10});
  return columns;
}

// The line over a plan that says in which order its rows are numbered, and the options that
// chose it.
std::string SortSentence(const TFileList& list) {
  const bool reverse = list.Reverse();
  std::string sentence = "Numbered ";
  // Reverse changes the wording of each key rather than adding one common ending, since "newest
  // first" says more than "in reverse" does for a time.
  switch (list.Sort()) {
    case TSortKey::Name: sentence += reverse ? "by name, in reverse" : "by name"; break;
    case TSortKey::Natural:
      sentence += reverse ? "by name, numbers by value, in reverse" : "by name, numbers by value";
      break;
    case TSortKey::Given:
      sentence += reverse ? "in the reverse of the order given" : "in the order given";
      break;
    case TSortKey::Time:
      sentence += reverse ? "by time, newest first" : "by time, oldest first";
      break;
    case TSortKey::Size:
      sentence += reverse ? "by size, largest first" : "by size, smallest first";
      break;
    case TSortKey::Taken:
      sentence += reverse ? "by date taken, newest first" : "by date taken, oldest first";
      break;
  }
  // Restarting in each folder is said twice, in words here and as an option in the brackets, so
  // that a reader learns how to ask for the same order again.
  if (list.PerFolder()) sentence += "; each folder from the start";
  sentence += " (--sort ";
  sentence += SortWord(list.Sort());
  if (reverse) sentence += " --reverse";
  if (list.PerFolder()) sentence += " --per-folder";
  return sentence + ")";
}

// The Taken cell: the date and time to the second (the tab-separated table and JSON give all
// of it), or "none" for a file that tells no date.
std::string TakenCell(const TFileList& list, std::size_t index) {
  const std::optional<TTakenTime> taken = list.Taken(index);
  if (!taken) return "none";
  // Expects ten characters of date, one separator and eight of time, which makes 19; whatever
  // follows the seconds is cut off. The separator is then at index 10, where a space replaces it,
  // so the text must have at least 11 characters.
  std::string text = FormatTakenTime(*taken).substr(0, 19);
  text[10] = ' ';
  return text;
}

// The folders' texts shown in a Folder column, by the list's folder index.
std::vector<std::string_view> FolderCells(const TFileList& list) {
  // The views own no text: the list must outlive them and keep its folders as they are while a
  // table is being written.
  std::vector<std::string_view> folders(list.FolderCount());
  for (std::size_t f = 0; f < list.FolderCount(); ++f) folders[f] = list.FolderAt(f).Text();
  return folders;
}

}  // namespace

// Writes the plan for a person in two passes over the rows. The first gives the table the cells of
// the leading rows, Fit then settles the widths, and only after that can the heading and all the
// rows be written. Every row is built by the same function in both passes, so what is measured is
// what is shown.
void WritePlanForPeople(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                        const TPlanProblems& problems) {
  // With a single folder the column would repeat one text in each row, so it is left out; the rows
  // below follow the same flag.
  const bool folders = list.FolderCount() > 1;
  const bool byTaken = list.Sort() == TSortKey::Taken;
  const std::vector<std::string_view> folderCells = FolderCells(list);
  const TTerminalStyle style = TerminalStyle();
  TTerminalTable table(NameColumns("Old name", "New name", folders, "Problem", byTaken), style);
  // Declared outside the function below because the row it returns only views this text. The next
  // call overwrites it, so a row must be used up before another is made.
  std::string taken;
  // Number and problem are viewed too, not copied. The callers may pass temporaries, since those
  // live until the end of the whole Measure or AppendRow statement.
  const auto cells = [&](std::size_t i, const std::string& number, const std::string& problem) {
    // A name that stays as it is says so, rather than showing itself twice.
    const std::string_view newName = names[i] == list.OldName(i) ? "(unchanged)" : names[i];
    std::vector<std::string_view> row{number, list.OldName(i), newName};
    if (folders) row.push_back(folderCells[list.FolderIndex(i)]);
    if (byTaken) {
      taken = TakenCell(list, i);
      row.push_back(taken);
    }
    row.push_back(problem);
    return row;
  };
  // Each measured row carries the highest number of the list, not its own. With 25,000 rows the
  // measured ones reach only 9999, but "24999" is measured, so the column has room for five
  // digits. An empty list never enters the loop, so Count() - 1 is not reached for it.
  for (std::size_t i = 0; i < list.Count() && i < kMeasured; ++i)
    table.Measure(cells(i, std::to_string(list.Count() - 1), problems.Text(i, names[i])));
  table.Fit();
  std::string& buffer = out.Buffer();
  // The sentence is kept one column short of the terminal's width, 79 of 80, and is given at least
  // 1 when the width is 1 or less. The mark for the part left out is the single ellipsis
  // character, or three dots where the terminal does not show Unicode.
  buffer += FitMiddle(SortSentence(list), style.Width > 1 ? style.Width - 1 : 1,
                      style.Unicode ? "\xE2\x80\xA6" : "...");
  buffer += '\n';
  table.AppendHeading(buffer);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    // Held in a variable because the row views it and the last argument asks whether there is a
    // problem at all.
    const std::string problem = problems.Text(i, names[i]);
    table.AppendRow(buffer, cells(i, std::to_string(i), problem), !problem.empty());
    out.MaybeFlush();
  }
}

// Writes a run's outcomes for programs, one row at a time. The empty line before the heading sets
// this table apart from whatever was written before it.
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
    // Only a failed row has a reason to give, and it joins the result in the same cell: the word,
    // then a colon and the error.
    if (outcomes.Result(i) == TRenameResult::Failed) {
      buffer += ": ";
      AppendTableCell(buffer, outcomes.ErrorText(i));
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

// Names and results come from the outcomes but folders from the list, both by the same index, so
// row i of one must be row i of the other. Unlike the plan for people, it shows both names even
// when they are equal.
void WriteOutcomesForPeople(TOutputStream& out, const TFileList& list,
                            const TRunOutcomes& outcomes) {
  const bool folders = list.FolderCount() > 1;
  const std::vector<std::string_view> folderCells = FolderCells(list);
  TTerminalTable table(NameColumns("Old name", "New name", folders, "Result"), TerminalStyle());
  const auto cells = [&](std::size_t i, const std::string& number, const std::string& note) {
    std::vector<std::string_view> row{number, outcomes.OldName(i), outcomes.NewName(i)};
    if (folders) row.push_back(folderCells[list.FolderIndex(i)]);
    row.push_back(note);
    return row;
  };
  // Returns a new string for each call; the row made from it views that string and so must be used
  // within the same statement.
  const auto noteOf = [&](std::size_t i) {
    std::string note = ResultWord(outcomes.Result(i));
    if (outcomes.Result(i) == TRenameResult::Failed) note += ": " + outcomes.ErrorText(i);
    return note;
  };
  // As with the plan, the highest number is measured in place of the row's own, so that rows past
  // the measured ones still fit their column.
  for (std::size_t i = 0; i < outcomes.size() && i < kMeasured; ++i)
    table.Measure(cells(i, std::to_string(outcomes.size() - 1), noteOf(i)));
  table.Fit();
  std::string& buffer = out.Buffer();
  buffer += '\n';
  table.AppendHeading(buffer);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const bool failed = outcomes.Result(i) == TRenameResult::Failed;
    table.AppendRow(buffer, cells(i, std::to_string(i), noteOf(i)), failed);
    out.MaybeFlush();
  }
}

void WriteRunCounts(TOutputStream& out, const TRunOutcomes& outcomes, bool forPeople,
                    const std::string& runId) {
  std::string& buffer = out.Buffer();
  AppendCount(buffer, outcomes.CountOf(TRenameResult::Renamed), forPeople);
  buffer += " renamed, ";
  AppendCount(buffer, outcomes.CountOf(TRenameResult::Unchanged), forPeople);
  buffer += " unchanged, ";
  AppendCount(buffer, outcomes.CountOf(TRenameResult::Failed), forPeople);
  buffer += " failed\n";
  // Programs get the counts line alone, and a run without an id cannot be named for an undo, so it
  // gets no such line either.
  if (forPeople && !runId.empty())
    buffer += "Recorded as run " + runId + "; sequora-cli --undo takes it back.\n";
}

// Writes an undo's outcomes in either form. Both put the new name before the old one, the reverse
// of the plan's order, because an undo leads from the name the run gave to the one the file had
// before. The form for people measures, fits and then writes; the other writes straight through.
void WriteUndoTable(TOutputStream& out, const TUndoReport& report, bool forPeople) {
  const TUndoOutcomes& outcomes = report.Outcomes;
  std::string& buffer = out.Buffer();
  const auto noteOf = [](const TUndoOutcome& o) {
    std::string note = ResultWord(o.Result);
    if (o.Result == TRenameResult::Failed) note += ": " + o.ErrorText();
    return note;
  };
  if (forPeople) {
    // Each row goes from the name the run gave back to the one it had.
    bool folders = false;
    // The Folder column appears as soon as one outcome's folder differs from the first one's. With
    // no outcomes the loop does not run, so outcomes[0] is never asked for.
    for (const TUndoOutcome& o : outcomes) folders = folders || o.Folder != outcomes[0].Folder;
    TTerminalTable table(NameColumns("Name now", "Back to", folders, "Result"), TerminalStyle());
    const auto cells = [&](const TUndoOutcome& o, const std::string& number,
                           const std::string& note) {
      std::vector<std::string_view> row{number, o.NewName, o.OldName};
      if (folders) row.push_back(o.Folder);
      row.push_back(note);
      return row;
    };
    // Counts the rows by hand, as this loop has no index: the row after the last one to be
    // measured ends it before Measure is called.
    std::size_t measured = 0;
    for (const TUndoOutcome& o : outcomes) {
      if (++measured > kMeasured) break;
      table.Measure(cells(o, std::to_string(o.Index), noteOf(o)));
    }
    table.Fit();
    table.AppendHeading(buffer);
    for (const TUndoOutcome& o : outcomes) {
      // The number shown is the outcome's own Index, not its place in this loop.
      table.AppendRow(buffer, cells(o, std::to_string(o.Index), noteOf(o)),
                      o.Result == TRenameResult::Failed);
      out.MaybeFlush();
    }
    return;
  }
  buffer += "index\tnew\told\tresult\n";
  for (const TUndoOutcome& o : outcomes) {
    AppendNumber(buffer, o.Index);
    buffer += '\t';
    AppendTableCell(buffer, o.NewName);
    buffer += '\t';
    AppendTableCell(buffer, o.OldName);
    buffer += '\t';
    // Word and reason go through AppendTableCell together, as one cell.
    AppendTableCell(buffer, noteOf(o));
    buffer += '\n';
    out.MaybeFlush();
  }
}

void WriteUndoCounts(TOutputStream& out, const TUndoReport& report, bool forPeople) {
  const TResultCounts& counts = report.Counts;
  std::string& buffer = out.Buffer();
  AppendCount(buffer, counts.Renamed, forPeople);
  buffer += " renamed back, ";
  AppendCount(buffer, counts.Unchanged, forPeople);
  buffer += " unchanged, ";
  AppendCount(buffer, counts.Failed, forPeople);
  buffer += " failed\n";
  // Rows of the record that could not be read are told on a line of their own, apart from the
  // three counts, and only when there are some.
  if (report.Damaged > 0) {
    AppendCount(buffer, report.Damaged, forPeople);
    buffer += " rows of the record cannot be read and were left alone\n";
  }
}

// Writes one line per run for programs, with plain digits, in the order the runs are given. The
// folders come last, joined into a single cell.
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
    // Damage takes the place of the undo's state: a damaged run says "damaged" whatever its Undone
    // holds.
    buffer += run.Damaged ? "damaged" : UndoneWord(run.Undone);
    buffer += '\t';
    AppendTableCell(buffer, FolderList(run));
    buffer += '\n';
    out.MaybeFlush();
  }
}

// Writes the recorded runs lined up for a person. All runs are measured, with no limit such as the
// tables of names have, so each of them has its part in the widths. The counts are grouped as the
// locale groups them.
void WriteHistoryForPeople(TOutputStream& out, const std::vector<TRunSummary>& runs) {
  TTerminalTable table({{"Run", TAlign::Left, false, 3},
                        {"Started", TAlign::Left, false, 20},
                        {"Rows", TAlign::Right, false, 4},
                        {"Renamed", TAlign::Right, false, 7},
                        {"Failed", TAlign::Right, false, 6},
                        {"Ended", TAlign::Left, false, 5},
                        {"Undone", TAlign::Left, false, 6},
                        {"Folders", TAlign::Left, false, 10}},
                       TerminalStyle());
  // Owns the texts made for one run. The row's cells are views, so something has to hold the
  // grouped numbers and the joined folders while the table reads them.
  struct TTexts {
    std::string Rows, Renamed, Failed, Folders;
  };
  const auto texts = [](const TRunSummary& run) {
    return TTexts{platform::GroupedNumber(run.Rows), platform::GroupedNumber(run.Counts.Renamed),
                  platform::GroupedNumber(run.Counts.Failed), FolderList(run)};
  };
  // The cells view both the run and its texts, so both must outlive the row; "yes", "no" and
  // "damaged" are literals and always do.
  const auto cells = [](const TRunSummary& run, const TTexts& t) {
    return std::vector<std::string_view>{run.Id,
                                         run.Started,
                                         t.Rows,
                                         t.Renamed,
                                         t.Failed,
                                         run.Ended ? "yes" : "no",
                                         run.Damaged ? "damaged" : UndoneWord(run.Undone),
                                         t.Folders};
  };
  // The texts are a temporary that lives until Measure has returned. They are made again for the
  // writing below, not kept for all runs.
  for (const TRunSummary& run : runs) table.Measure(cells(run, texts(run)));
  table.Fit();
  std::string& buffer = out.Buffer();
  table.AppendHeading(buffer);
  for (const TRunSummary& run : runs) {
    table.AppendRow(buffer, cells(run, texts(run)), false);
    out.MaybeFlush();
  }
}

}  // namespace sequora
