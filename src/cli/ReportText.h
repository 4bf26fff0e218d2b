// ReportText: what every form of the report says alike: the counts of a run and of an undo, how
// to take a run back, a stopped run's line, the words for a row's result, and a failed row as a
// line of standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/PlanView.h"
#include "cli/Report.h"
#include "core/records/RecordReader.h"
#include "core/undo/Undo.h"

namespace sequora {

// The rows of a run or an undo by what became of them; those not tried (the work was stopped
// first) apart from the rest.
struct TShownCounts {
  std::size_t Rows = 0, Renamed = 0, Unchanged = 0, Failed = 0, NotTried = 0;
};
TShownCounts RunCounts(const TRunOutcomes& outcomes);
TShownCounts UndoCounts(const TUndoReport& report);

// "30 renamed, 0 unchanged, 1 failed" ("renamed back" for an undo), with ", 26,783 not tried"
// when there are such rows; digits grouped as the locale groups them for people, plain for
// programs. No line end.
std::string CountsLine(const TShownCounts& counts, bool undo, bool forPeople);

// The lines after a run's counts, for people: how to take it back ("Recorded as run 12;
// sequora-cli --undo 12 --apply takes it back."), with each line's end; empty for a run not
// recorded that was not stopped.
std::string RunClosing(const TRunOutcomes& outcomes, const TShownCounts& counts,
                       const TEnding& ending, bool forPeople);
// The same after an undo that was stopped: how to go on with the rest; empty otherwise.
std::string UndoClosing(const TUndoReport& report, const TEnding& ending, bool forPeople);

// "SIGINT", "SIGTERM", "SIGHUP".
std::string_view SignalName(int signal);

// The word for what became of a run's row: "renamed", "unchanged", "failed" or "not tried";
// and of an undo's.
std::string_view RunResultWord(const TRunOutcomes& outcomes, std::size_t index);
std::string_view UndoResultWord(const TUndoOutcome& outcome);

// A row's failure (or problem) as one line of standard error, its path escaped as in the
// tables: "sequora-cli: /home/me/photos/a.jpg: File exists".
void AppendFailureLine(std::string& out, std::string_view folder, std::string_view name,
                       std::string_view reason);

// A time of a record ("2026-12-15T17:46:32Z", UTC) as people read it: in local time, to the
// minute ("2026-12-15 18:46"); as it stands when it cannot be read.
std::string LocalMinute(std::string_view utc);

// What a listing says of where a run's undo stands: "no", "interrupted", "partly" or "yes".
const char* UndoneWord(TUndoState state);

// The folders a listing names: the first few, then how many more; and as one cell ("a; b; and 3
// more").
std::vector<std::string> FoldersShown(const TRunSummary& run);
std::string FolderList(const TRunSummary& run);

// After an undo's counts: how many rows of its record could not be read ("2 rows of the record
// cannot be read and were left alone"), with its line end; empty for none.
std::string DamagedLine(std::size_t damaged, bool forPeople);

}  // namespace sequora
