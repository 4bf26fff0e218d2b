// Report: what sequora-cli tells of a plan, a run, an undo and the recorded runs, in the one
// form --json, --print0, -q or the output itself chose (a lined-up table on a terminal, a
// tab-separated one elsewhere). The program says what happened; the form says how it looks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/OutputStream.h"
#include "cli/PlanView.h"
#include "core/records/RecordReader.h"
#include "core/run/RenameRun.h"
#include "core/undo/Undo.h"

namespace sequora {

// How a run or an undo ended, beyond its outcomes: the signal that stopped it (0 for none).
struct TEnding {
  int Signal = 0;
};

class TReport {
 public:
  virtual ~TReport() = default;

  // A plan shown alone, or one that --apply `refused` for its problems (nothing renamed).
  virtual void Plan(const TPlanView& plan, bool refused) = 0;
  // What a run's report can say before its first rename (a heading, an opening): written at
  // once, so that output that cannot be written stops the run before it starts.
  virtual void RunStarts(const TPlanView& plan) = 0;
  // The run's outcomes (in `plan`, AttachOutcomes), with each row's problem.
  virtual void RunEnded(const TPlanView& plan, const TEnding& ending) = 0;

  // What an undo would do, renaming nothing.
  virtual void UndoPlan(const TUndoPlan& plan) = 0;
  virtual void UndoStarts(const TUndoPlan& plan) = 0;
  virtual void UndoEnded(const TUndoReport& report, const TEnding& ending) = 0;

  // The recorded runs, oldest first.
  virtual void History(const std::vector<TRunSummary>& runs) = 0;

  // The work stopped with `error` after RunStarts or UndoStarts: what was opened is closed, so
  // that the output is whole as far as it goes (the error itself is shown apart).
  virtual void Abandon(std::string_view error) { (void)error; }
};

}  // namespace sequora
