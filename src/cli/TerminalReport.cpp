// TerminalReport: the report as a person reads it at a terminal: a line that says what the
// rows are, the rows lined up to the terminal's width (TerminalTable), and the counts with
// their digits grouped as the locale groups them.
#include "cli/ReportForms.h"

#include "cli/CliOptions.h"
#include "cli/ReportText.h"
#include "cli/TableText.h"
#include "cli/TerminalTable.h"
#include "core/media/TakenClock.h"
#include "platform/NumberText.h"

namespace sequora {
namespace {

// Rows measured for the columns' widths: enough to see the names' lengths, few enough that a
// million rows do not wait for a pass of their own.
constexpr std::size_t kMeasured = 10000;

using TColumn = TTerminalTable::TColumn;
using TAlign = TTerminalTable::TAlign;
using TGive = TTerminalTable::TGive;

// The column that shows what a plan is sorted by, when the names do not: the time, the size or
// the date taken.
enum class TKeyColumn { None, Time, Size, Taken };

TKeyColumn KeyColumnOf(const TFileList& list) {
  switch (list.Sort()) {
    case TSortKey::Time: return TKeyColumn::Time;
    case TSortKey::Size: return TKeyColumn::Size;
    case TSortKey::Taken: return TKeyColumn::Taken;
    default: break;
  }
  return TKeyColumn::None;
}

// The columns of a table of names: "#", the name before, the arrow, the name after, the folder
// when the rows come from more than one, the sort key's value when the names do not show it,
// and the problems when a row has one (a column with nothing in it takes no room).
std::vector<TColumn> NameColumns(std::string before, std::string after, bool folders,
                                 TKeyColumn key, bool problems) {
  std::vector<TColumn> columns{{"#", TAlign::Right, false, 1, TGive::Never},
                               {std::move(before), TAlign::Left, false, 8},
                               {std::move(after), TAlign::Left, true, 8}};
  if (folders) columns.push_back({"Folder", TAlign::Left, false, 8, TGive::First});
  switch (key) {
    case TKeyColumn::None: break;
    case TKeyColumn::Time:
      columns.push_back({"Time", TAlign::Left, false, 19, TGive::Never});
      break;
    case TKeyColumn::Size:
      columns.push_back({"Size", TAlign::Right, false, 4, TGive::Never});
      break;
    case TKeyColumn::Taken:
      columns.push_back({"Taken", TAlign::Left, false, 10, TGive::Never});
      break;
  }
  if (problems) columns.push_back({"Problem", TAlign::Left, false, 10});
  return columns;
}

// The line over a plan that says in which order its rows are numbered, and the options that
// chose it; and the folder, when all are in one.
std::string SortSentence(const TPlanView& plan) {
  const TFileList& list = plan.List();
  const bool reverse = list.Reverse();
  std::string sentence = "Numbered ";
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
  if (list.PerFolder()) sentence += "; each folder from the start";
  sentence += " (--sort ";
  sentence += SortWord(list.Sort());
  if (reverse) sentence += " --reverse";
  if (list.PerFolder()) sentence += " --per-folder";
  sentence += ")";
  if (list.FolderCount() == 1 && list.Count() > 0) {
    sentence += " in ";
    AppendTableCell(sentence, plan.Folder(0));
  }
  return sentence;
}

// The Taken cell: the date and time to the second (the tab-separated table and JSON give all
// of it), or "none" for a file that tells no date.
std::string TakenCell(const TFileList& list, std::size_t index) {
  const std::optional<TTakenTime> taken = list.Taken(index);
  if (!taken) return "none";
  std::string text = FormatTakenTime(*taken).substr(0, 19);
  text[10] = ' ';
  return text;
}

std::string_view StateWord(const TRunSummary& run) {
  if (run.Damaged) return "damaged";
  switch (run.Undone) {
    case TUndoState::Done: return "undone";
    case TUndoState::Partly: return "part undone";
    case TUndoState::Interrupted: return "undo died";
    case TUndoState::None: break;
  }
  return run.Ended ? "ended" : "unfinished";
}

class TTerminalReport : public TReport {
 public:
  explicit TTerminalReport(TOutputStream& out) : out_(out), style_(TerminalStyle()) {}

  void Plan(const TPlanView& plan, bool) override {
    Line(SortSentence(plan));
    PlanTable(plan, plan.ProblemCount() > 0);
  }

  void RunStarts(const TPlanView& plan) override {
    Line(SortSentence(plan));
    out_.Flush();
  }

  void RunEnded(const TPlanView& plan, const TEnding& ending) override {
    const TRunOutcomes& outcomes = *plan.Outcomes();
    const TShownCounts counts = RunCounts(outcomes);
    if (ending.Signal != 0) {
      // Whoever stopped the run wants to hear how far it came, not every row.
      Say("Stopped by " + std::string(SignalName(ending.Signal)) + ": " +
          CountsLine(counts, false, true) + "\n" + RunClosing(outcomes, counts, ending, true));
      return;
    }
    PlanTable(plan, counts.Failed > 0 || plan.ProblemCount() > 0);
    Say(CountsLine(counts, false, true) + "\n" + RunClosing(outcomes, counts, ending, true));
  }

  void UndoPlan(const TUndoPlan& plan) override {
    const TRunSummary& run = plan.Run();
    Line(RunSentence(run));
    const TResultCounts& counts = plan.Counts();
    if (counts.Renamed == 0 && counts.Failed == 0) {
      Say(run.Ended && run.Counts.Renamed == 0
              ? "Run " + run.Id + " renamed nothing: there is nothing to take back.\n"
              : "Every file of run " + run.Id +
                    " is under its old name already: there is nothing to take back.\n");
      return;
    }
    UndoTable(plan.Rows(), counts.Failed > 0, true);
    Say(Grouped(counts.Renamed) + (counts.Renamed == 1 ? " file goes" : " files go") + " back, " +
        Grouped(counts.Unchanged) + " already back, " + Grouped(counts.Failed) + " left alone.\n" +
        DamagedLine(plan.Damaged(), true) + "Nothing was renamed: sequora-cli --undo " + run.Id +
        " --apply takes the run back.\n");
  }

  void UndoStarts(const TUndoPlan& plan) override {
    Line("Taking back: " + RunSentence(plan.Run()));
    out_.Flush();
  }

  void UndoEnded(const TUndoReport& report, const TEnding& ending) override {
    const TShownCounts counts = UndoCounts(report);
    if (ending.Signal != 0) {
      Say("Stopped by " + std::string(SignalName(ending.Signal)) + ": " +
          CountsLine(counts, true, true) + "\n" + UndoClosing(report, ending, true));
      return;
    }
    UndoTable(report.Outcomes, counts.Failed > 0, false);
    Say(CountsLine(counts, true, true) + "\n" + DamagedLine(report.Damaged, true));
  }

  void History(const std::vector<TRunSummary>& runs) override {
    TTerminalTable table({{"Run", TAlign::Left, false, 3, TGive::Never},
                          {"Started", TAlign::Left, false, 16, TGive::Never},
                          {"Rows", TAlign::Right, false, 4, TGive::Never},
                          {"Renamed", TAlign::Right, false, 7, TGive::Never},
                          {"Failed", TAlign::Right, false, 6, TGive::Never},
                          {"State", TAlign::Left, false, 5, TGive::Never},
                          {"Folders", TAlign::Left, false, 10}},
                         style_);
    struct TTexts {
      std::string Started, Rows, Renamed, Failed, Folders;
    };
    const auto texts = [](const TRunSummary& run) {
      return TTexts{LocalMinute(run.Started), Grouped(run.Rows), Grouped(run.Counts.Renamed),
                    Grouped(run.Counts.Failed), FolderList(run)};
    };
    const auto cells = [](const TRunSummary& run, const TTexts& t) {
      return std::vector<std::string_view>{run.Id,   t.Started,      t.Rows,   t.Renamed,
                                           t.Failed, StateWord(run), t.Folders};
    };
    for (const TRunSummary& run : runs) table.Measure(cells(run, texts(run)));
    table.Fit();
    std::string& buffer = out_.Buffer();
    table.AppendHeading(buffer);
    for (const TRunSummary& run : runs) {
      table.AppendRow(buffer, cells(run, texts(run)), false);
      out_.MaybeFlush();
    }
  }

 private:
  static std::string Grouped(std::uint64_t count) { return platform::GroupedNumber(count); }

  // A line that never runs past the terminal's width: broken between words.
  void Line(std::string_view text) { Say(std::string(text) + "\n"); }

  // Lines of text (each ending in a line end), each broken between words where it would run
  // past the terminal's width; a word wider than the terminal is cut in its middle.
  void Say(const std::string& text) {
    const std::size_t width = style_.Width > 1 ? style_.Width - 1 : 1;
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      std::string shown;
      std::size_t used = 0;
      while (!line.empty()) {
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        const std::size_t wide = DisplayWidth(word);
        if (used > 0 && used + 1 + wide > width) {
          out_ << shown << "\n";
          shown.clear();
          used = 0;
        }
        if (used > 0) {
          shown += ' ';
          ++used;
        }
        if (wide > width) {
          shown += FitMiddle(word, width - used, style_.Unicode ? "\xE2\x80\xA6" : "...");
          used = width;
        } else {
          shown += word;
          used += wide;
        }
      }
      out_ << shown << "\n";
    }
  }

  // "Run 12, started 2026-12-15 18:46, renamed 30 files in /home/me/photos/".
  static std::string RunSentence(const TRunSummary& run) {
    std::string text = "Run " + run.Id + ", started " + LocalMinute(run.Started);
    if (run.Ended) {
      text += ", renamed " + Grouped(run.Counts.Renamed) +
              (run.Counts.Renamed == 1 ? " file" : " files");
    } else {
      text += ", did not end";
    }
    const std::string folders = FolderList(run);
    if (!folders.empty()) {
      text += " in ";
      AppendTableCell(text, folders);
    }
    return text;
  }

  // The plan's rows, or once the run has them its rows: the names, the folders, the sort key's
  // value, and each row's problem or failure.
  void PlanTable(const TPlanView& plan, bool problems) {
    const TFileList& list = plan.List();
    const TRunOutcomes* outcomes = plan.Outcomes();
    const bool folders = list.FolderCount() > 1;
    const TKeyColumn key = KeyColumnOf(list);
    TTerminalTable table(NameColumns("Old name", "New name", folders, key, problems), style_);
    std::string keyText;
    std::string problem;
    const auto cells = [&](std::size_t i, const std::string& number) {
      // A name that stays as it is says so, rather than showing itself twice.
      const std::string_view newName = plan.Unchanged(i) ? "(unchanged)" : plan.NewName(i);
      std::vector<std::string_view> row{number, list.OldName(i), newName};
      if (folders) row.push_back(plan.Folder(i));
      switch (key) {
        case TKeyColumn::None: break;
        case TKeyColumn::Time: keyText = times_.Local(list, i); break;
        case TKeyColumn::Size:
          keyText = list.ShowsSizeAndTime(i) ? Grouped(list.Size(i)) : std::string();
          break;
        case TKeyColumn::Taken: keyText = TakenCell(list, i); break;
      }
      if (key != TKeyColumn::None) row.push_back(keyText);
      problem = outcomes && outcomes->Result(i) == TRenameResult::Failed ? outcomes->ErrorText(i)
                                                                         : plan.Problem(i);
      if (problems) row.push_back(problem);
      return row;
    };
    const std::string widest = std::to_string(list.Count() > 0 ? list.Count() - 1 : 0);
    for (std::size_t i = 0; i < list.Count() && i < kMeasured; ++i) table.Measure(cells(i, widest));
    table.Fit();
    std::string& buffer = out_.Buffer();
    table.AppendHeading(buffer);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      const std::string number = std::to_string(i);
      const std::vector<std::string_view> row = cells(i, number);
      table.AppendRow(buffer, row, problems && !problem.empty());
      out_.MaybeFlush();
    }
  }

  // An undo's rows, each from the name the run gave back to the one it had; for a plan of one
  // the problems, after it the failures.
  void UndoTable(const TUndoOutcomes& outcomes, bool problems, bool plan) {
    bool folders = false;
    for (const TUndoOutcome& o : outcomes) folders = folders || o.Folder != outcomes[0].Folder;
    TTerminalTable table(NameColumns("Name now", "Back to", folders, TKeyColumn::None, problems),
                         style_);
    std::string problem;
    const auto cells = [&](const TUndoOutcome& o, const std::string& number) {
      const bool stays = o.Result == TRenameResult::Unchanged;
      std::vector<std::string_view> row{number, o.NewName,
                                        stays && plan ? "(already back)" : o.OldName};
      if (folders) row.push_back(o.Folder);
      problem = o.ErrorText();
      if (problems) row.push_back(problem);
      return row;
    };
    std::size_t measured = 0;
    for (const TUndoOutcome& o : outcomes) {
      if (++measured > kMeasured) break;
      table.Measure(cells(o, std::to_string(o.Index)));
    }
    table.Fit();
    std::string& buffer = out_.Buffer();
    table.AppendHeading(buffer);
    for (const TUndoOutcome& o : outcomes) {
      const std::string number = std::to_string(o.Index);
      const std::vector<std::string_view> row = cells(o, number);
      table.AppendRow(buffer, row, problems && !problem.empty());
      out_.MaybeFlush();
    }
  }

  TOutputStream& out_;
  TTerminalStyle style_;
  TTimeTexts times_;
};

}  // namespace

std::unique_ptr<TReport> MakeTerminalReport(TOutputStream& out) {
  return std::make_unique<TTerminalReport>(out);
}

}  // namespace sequora
