// TsvReport: the report for a pipe or a file: a header line of column names, then one
// tab-separated line per row, every name escaped as TableText says (so that a cell reads back
// as the name's exact bytes), times in ISO 8601 with their offset, folders absolute. Standard
// output holds the table alone; the counts go to standard error, with plain digits.
#include "cli/ReportForms.h"

#include "cli/CliOptions.h"
#include "cli/ReportText.h"
#include "cli/TableText.h"
#include "core/json/JsonWriter.h"
#include "core/list/FileItem.h"
#include "core/media/TakenClock.h"

namespace sequora {
namespace {

class TTsvReport : public TReport {
 public:
  explicit TTsvReport(TOutputStream& out) : out_(out) {}

  void Plan(const TPlanView& plan, bool) override {
    Header(plan, false);
    Rows(plan);
  }

  void RunStarts(const TPlanView& plan) override {
    Header(plan, true);
    out_.Flush();
  }

  void RunEnded(const TPlanView& plan, const TEnding& ending) override {
    Rows(plan);
    out_.Flush();
    // A script reading the rows meets only rows; the counts are for the person watching.
    const TRunOutcomes& outcomes = *plan.Outcomes();
    const TShownCounts counts = RunCounts(outcomes);
    TOutputStream err(TOutputStream::TTarget::StdErr);
    err << CountsLine(counts, false, false) << "\n";
    if (ending.Signal != 0) err << RunClosing(outcomes, counts, ending, false);
  }

  void UndoPlan(const TUndoPlan& plan) override {
    std::string& buffer = out_.Buffer();
    buffer += "index\tnew\told\tfolder\tproblem\tunchanged\n";
    for (const TUndoOutcome& o : plan.Rows()) {
      UndoRow(o);
      AppendTableCell(buffer, o.ErrorText());
      buffer += o.Result == TRenameResult::Unchanged ? "\tyes\n" : "\tno\n";
      out_.MaybeFlush();
    }
  }

  void UndoStarts(const TUndoPlan&) override {
    out_ << "index\tnew\told\tfolder\tresult\terror\n";
    out_.Flush();
  }

  void UndoEnded(const TUndoReport& report, const TEnding& ending) override {
    std::string& buffer = out_.Buffer();
    for (const TUndoOutcome& o : report.Outcomes) {
      UndoRow(o);
      buffer += UndoResultWord(o);
      buffer += '\t';
      if (o.Error.Kind != TRowErrorKind::NotTried) AppendTableCell(buffer, o.ErrorText());
      buffer += '\n';
      out_.MaybeFlush();
    }
    out_.Flush();
    TOutputStream err(TOutputStream::TTarget::StdErr);
    err << CountsLine(UndoCounts(report), true, false) << "\n";
    err << DamagedLine(report.Damaged, false) << UndoClosing(report, ending, false);
  }

  void History(const std::vector<TRunSummary>& runs) override {
    std::string& buffer = out_.Buffer();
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
      AppendTableCell(buffer, FolderList(run));
      buffer += '\n';
      out_.MaybeFlush();
    }
  }

 private:
  // The plan's columns; those that later options brought come last, so that a script that
  // reads the first ones by their places reads them still.
  void Header(const TPlanView& plan, bool run) {
    out_ << "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged";
    if (plan.List().Sort() == TSortKey::Taken) out_ << "\ttaken";
    out_ << (run ? "\tresult\terror\n" : "\n");
  }

  void Rows(const TPlanView& plan) {
    const TFileList& list = plan.List();
    const TRunOutcomes* outcomes = plan.Outcomes();
    const bool byTaken = list.Sort() == TSortKey::Taken;
    std::string& buffer = out_.Buffer();
    // Rows listed together mostly share their folder and their attributes: each cell is made
    // once for a run of equal values.
    std::size_t folder = list.Count() > 0 ? list.FolderIndex(0) : 0;
    std::string folderCell;
    if (list.Count() > 0) AppendTableCell(folderCell, plan.Folder(0));
    std::int32_t attributes = list.Count() > 0 ? list.Attributes(0) : 0;
    std::string letters = AttributesCell(attributes);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      const bool shows = list.ShowsSizeAndTime(i);
      if (list.FolderIndex(i) != folder) {
        folder = list.FolderIndex(i);
        folderCell.clear();
        AppendTableCell(folderCell, plan.Folder(i));
      }
      if (list.Attributes(i) != attributes) {
        attributes = list.Attributes(i);
        letters = AttributesCell(attributes);
      }
      AppendNumber(buffer, i);
      buffer += '\t';
      AppendTableCell(buffer, list.OldName(i));
      buffer += '\t';
      AppendTableCell(buffer, plan.NewName(i));
      buffer += '\t';
      buffer += folderCell;
      buffer += '\t';
      if (shows) AppendNumber(buffer, list.Size(i));
      buffer += '\t';
      if (shows) buffer += times_.Iso(list, i);
      buffer += '\t';
      buffer += letters;
      buffer += '\t';
      AppendTableCell(buffer, plan.Problem(i));
      buffer += plan.Unchanged(i) ? "\tyes" : "\tno";
      if (byTaken) {
        buffer += '\t';
        if (const std::optional<TTakenTime> taken = list.Taken(i)) {
          buffer += FormatTakenTime(*taken);
        }
      }
      if (outcomes) {
        buffer += '\t';
        buffer += RunResultWord(*outcomes, i);
        buffer += '\t';
        if (outcomes->Result(i) == TRenameResult::Failed) {
          AppendTableCell(buffer, outcomes->ErrorText(i));
        }
      }
      buffer += '\n';
      out_.MaybeFlush();
    }
  }

  // A path that could not be read has no attributes to show.
  static std::string AttributesCell(std::int32_t attributes) {
    return attributes == -1 ? std::string() : AttributeLetters(attributes);
  }

  void UndoRow(const TUndoOutcome& o) {
    std::string& buffer = out_.Buffer();
    AppendNumber(buffer, o.Index);
    buffer += '\t';
    AppendTableCell(buffer, o.NewName);
    buffer += '\t';
    AppendTableCell(buffer, o.OldName);
    buffer += '\t';
    AppendTableCell(buffer, o.Folder);
    buffer += '\t';
  }

  TOutputStream& out_;
  TTimeTexts times_;
};

}  // namespace

std::unique_ptr<TReport> MakeTsvReport(TOutputStream& out) {
  return std::make_unique<TTsvReport>(out);
}

}  // namespace sequora
