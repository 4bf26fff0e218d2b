// TableReport: the plan, a run's outcomes, an undo's outcomes and the recorded runs as text
// tables: tab-separated for a pipe or a file (a header line, then one line per row), lined up
// for a person at a terminal.
#pragma once

#include <vector>

#include "cli/OutputStream.h"
#include "cli/PlanView.h"
#include "core/records/RecordReader.h"
#include "core/list/FileList.h"
#include "core/records/RecordWriter.h"
#include "core/run/RenameRun.h"
#include "core/undo/Undo.h"

namespace sequora {

// The plan, each row's problem as `problems` tells it.
void WritePlanTable(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                    const TPlanProblems& problems);
void WritePlanForPeople(TOutputStream& out, const TFileList& list, const TPlanNames& names,
                        const TPlanProblems& problems);

// A run's outcomes after its plan, then the counts line (standard output for people, with the
// digits grouped as their locale groups them; plain digits on standard error after the
// tab-separated rows); for people also how to undo run `runId`.
void WriteOutcomeTable(TOutputStream& out, const TRunOutcomes& outcomes);
void WriteOutcomesForPeople(TOutputStream& out, const TFileList& list,
                            const TRunOutcomes& outcomes);
void WriteRunCounts(TOutputStream& out, const TRunOutcomes& outcomes, bool forPeople,
                    const std::string& runId);

// An undo's outcomes, each row back from its new name to its old one; then its counts line, as
// a run's is.
void WriteUndoTable(TOutputStream& out, const TUndoReport& report, bool forPeople);
void WriteUndoCounts(TOutputStream& out, const TUndoReport& report, bool forPeople);

// The recorded runs, oldest first: tab-separated, or lined up for people (their counts' digits
// grouped).
void WriteHistoryTable(TOutputStream& out, const std::vector<TRunSummary>& runs);
void WriteHistoryForPeople(TOutputStream& out, const std::vector<TRunSummary>& runs);

}  // namespace sequora
