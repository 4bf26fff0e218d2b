// JsonReport: the plan, a run's outcomes, an undo's outcomes and the recorded runs as one JSON
// object on standard output, written through the core's JSON writer.
#pragma once

#include <string_view>
#include <vector>

#include "cli/OutputStream.h"
#include "cli/PlanView.h"
#include "core/records/RecordReader.h"
#include "core/list/FileList.h"
#include "core/json/JsonWriter.h"
#include "core/run/RenameRun.h"
#include "core/undo/Undo.h"

namespace sequora {

// The plan's object {"sort":KEY,"reverse":B,"per_folder":B,"rows":[...]}, with "run" after a
// recorded run. Each row says whether its name stays as it is ("unchanged"), and in a list
// sorted by date taken when it was taken ("taken", after "time"; null when the file does not
// tell). Its opening is written apart from the rows, so that a run can find its output
// unwritable before it renames anything.
class TPlanJson {
 public:
  explicit TPlanJson(TOutputStream& out) : out_(out), json_(out.Buffer()) {}
  // Opens the object, naming the order of the list's rows (--sort, --reverse, --per-folder).
  void Open(const TFileList& list);
  // The rows; `outcomes` is null for the plan alone, whose names come from `names`; after a run
  // the names are the run's. Each row's problem as `problems` tells it.
  void Rows(const TFileList& list, const TPlanNames* names, const TPlanProblems& problems,
            const TRunOutcomes* outcomes);
  // Ends the object; `runId` names the recorded run (empty: none).
  void Close(std::string_view runId);

 private:
  TOutputStream& out_;
  TJsonWriter json_;
};

// {"run":ID,"rows":[...]}: each row of the run taken back.
void WriteUndoJson(TOutputStream& out, std::string_view runId, const TUndoOutcomes& outcomes);

// What a listing says of where a run's undo stands: "no", "interrupted", "partly" or "yes".
const char* UndoneWord(TUndoState state);
// The folders a listing names: the first few, then how many more.
std::vector<std::string> FoldersShown(const TRunSummary& run);

// {"runs":[...]}: the recorded runs, oldest first.
void WriteHistoryJson(TOutputStream& out, const std::vector<TRunSummary>& runs);

}  // namespace sequora
