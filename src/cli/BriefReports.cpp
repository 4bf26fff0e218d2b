// BriefReports: the two forms that keep the rows off standard output. --print0 writes there the
// full path of each file as it is named after the work (as it would be named, for a plan), each
// ending in a NUL byte, for `xargs -0` and the like; -q/--quiet writes only the counts. Both
// tell on standard error each row that failed or has a problem, and the counts; a row that
// failed has no path in --print0's list.
#include "cli/ReportForms.h"

#include "cli/ReportText.h"
#include "platform/NumberText.h"

namespace sequora {
namespace {

// What both forms put on standard error (and the quiet one's counts on standard output, for
// a person at a terminal).
class TBriefReport : public TReport {
 public:
  TBriefReport(TOutputStream& out, bool paths, bool forPeople)
      : out_(out), paths_(paths), forPeople_(forPeople) {}

  void Plan(const TPlanView& plan, bool refused) override {
    const TFileList& list = plan.List();
    for (std::size_t i = 0; i < list.Count(); ++i) {
      if (!plan.Problem(i).empty()) {
        AppendFailureLine(err_.Buffer(), plan.Folder(i), list.OldName(i), plan.Problem(i));
        err_.MaybeFlush();
      }
      // A refused plan's names are none that a file has: nothing for a pipe to act on.
      if (paths_ && !refused) Path(plan.Folder(i), plan.NewName(i));
    }
    Counts(Plural(plan.Count(), "row") + ": " + Grouped(plan.Count() - plan.UnchangedCount()) +
           " to rename, " + Grouped(plan.UnchangedCount()) + " unchanged, " +
           Grouped(plan.ProblemCount()) + " with a problem\n");
  }

  void RunStarts(const TPlanView&) override {
    if (paths_) out_.StillOpen();
  }

  void RunEnded(const TPlanView& plan, const TEnding& ending) override {
    const TFileList& list = plan.List();
    const TRunOutcomes& outcomes = *plan.Outcomes();
    for (std::size_t i = 0; i < list.Count(); ++i) {
      if (outcomes.Result(i) == TRenameResult::Failed) {
        AppendFailureLine(err_.Buffer(), plan.Folder(i), list.OldName(i), outcomes.ErrorText(i));
        err_.MaybeFlush();
      } else if (paths_) {
        // Renamed, unchanged, or not tried (still under its old name).
        Path(plan.Folder(i),
             outcomes.Result(i) == TRenameResult::Renamed ? outcomes.NewName(i) : list.OldName(i));
      }
    }
    const TShownCounts counts = RunCounts(outcomes);
    const bool closing = forPeople_ || ending.Signal != 0;
    Counts(Stopped(ending) + CountsLine(counts, false, forPeople_) + "\n" +
           (closing ? RunClosing(outcomes, counts, ending, forPeople_) : std::string()));
  }

  void UndoPlan(const TUndoPlan& plan) override {
    for (const TUndoOutcome& o : plan.Rows()) {
      if (o.Result == TRenameResult::Failed) {
        AppendFailureLine(err_.Buffer(), o.Folder, o.NewName, o.ErrorText());
        err_.MaybeFlush();
      } else if (paths_) {
        Path(o.Folder, o.OldName);
      }
    }
    const TResultCounts& counts = plan.Counts();
    Counts(Grouped(counts.Renamed) + (counts.Renamed == 1 ? " file goes" : " files go") +
           " back, " + Grouped(counts.Unchanged) + " already back, " + Grouped(counts.Failed) +
           " left alone\n" + DamagedLine(plan.Damaged(), forPeople_));
  }

  void UndoStarts(const TUndoPlan&) override {
    if (paths_) out_.StillOpen();
  }

  void UndoEnded(const TUndoReport& report, const TEnding& ending) override {
    for (const TUndoOutcome& o : report.Outcomes) {
      if (o.Result == TRenameResult::Failed && o.Error.Kind != TRowErrorKind::NotTried) {
        AppendFailureLine(err_.Buffer(), o.Folder, o.NewName, o.ErrorText());
        err_.MaybeFlush();
      } else if (paths_ && o.Error.Kind != TRowErrorKind::NotTried) {
        Path(o.Folder, o.OldName);
      }
    }
    Counts(Stopped(ending) + CountsLine(UndoCounts(report), true, forPeople_) + "\n" +
           DamagedLine(report.Damaged, forPeople_) + UndoClosing(report, ending, forPeople_));
  }

  // Neither form goes with --history (the options refuse it).
  void History(const std::vector<TRunSummary>&) override {}

 private:
  std::string Grouped(std::size_t count) const {
    return forPeople_ ? platform::GroupedNumber(count) : std::to_string(count);
  }
  std::string Plural(std::size_t count, std::string_view word) const {
    return Grouped(count) + " " + std::string(word) + (count == 1 ? "" : "s");
  }

  void Path(std::string_view folder, std::string_view name) {
    std::string& buffer = out_.Buffer();
    buffer += folder;
    buffer += name;
    buffer += '\0';
    out_.MaybeFlush();
  }

  static std::string Stopped(const TEnding& ending) {
    return ending.Signal == 0 ? std::string()
                              : "Stopped by " + std::string(SignalName(ending.Signal)) + ": ";
  }

  // The counts: on standard output for a person reading -q's report there, else on standard
  // error, after the rows.
  void Counts(const std::string& text) {
    err_.Flush();
    if (forPeople_ && !paths_) {
      out_ << text;
    } else {
      err_ << text;
    }
  }

  TOutputStream& out_;
  TOutputStream err_{TOutputStream::TTarget::StdErr};
  bool paths_;
  bool forPeople_;
};

}  // namespace

std::unique_ptr<TReport> MakePathsReport(TOutputStream& out) {
  return std::make_unique<TBriefReport>(out, true, false);
}

std::unique_ptr<TReport> MakeQuietReport(TOutputStream& out, bool forPeople) {
  return std::make_unique<TBriefReport>(out, false, forPeople);
}

}  // namespace sequora
