// PlanAndApply: sequora-cli's plan of the paths given and, with --apply, the run that renames
// them.
#include "cli/PlanAndApply.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cli/EntryPaths.h"
#include "cli/Exit.h"
#include "cli/OutputStream.h"
#include "cli/PathList.h"
#include "cli/PlanView.h"
#include "cli/Report.h"
#include "cli/Progress.h"
#include "cli/Interrupt.h"
#include "core/names/FieldInt.h"
#include "core/list/FileList.h"
#include "core/list/ListNames.h"
#include "core/records/RecordWriter.h"
#include "core/run/RenameRun.h"
#include "platform/StateFiles.h"

namespace sequora {
namespace {

// Every path joins one batch, the arguments first; the list sources are read in blocks and
// added as they are read, and the files' facts are read once the rows are in order. Nothing is
// written before every source has been read, so a bad one leaves stdout empty. A file given
// twice is one row. Throws TUsageError when a source cannot be read or a path cannot be a row.
void ReadEntries(const TCliOptions& options, bool showProgress, TFileList& list) {
  TProgressLine reading(showProgress, "Reading");
  const std::size_t known = options.FilesFrom.empty() ? options.Paths.size() : 0;
  std::size_t added = 0;
  auto add = [&](std::string_view path) {
    list.AddToBatch(EntryPath(path), TFileList::TFacts::InOrder);
    if ((++added & 1023) == 0) reading.Report(added, known);
  };
  for (const std::string& path : options.Paths) add(path);
  for (const std::string& source : options.FilesFrom)
    ReadPathList(source, options.NullSeparated, add);
  list.EndBatch([&reading](std::size_t done, std::size_t total) { reading.Report(done, total); });
  const std::vector<std::size_t> repeated = RepeatedRows(list);
  if (!repeated.empty()) {
    list.Delete(repeated);
    list.Options.Count = std::to_string(list.Count());
  }
}

// The numbers the names will carry must fit their field: the last row's number, and the
// "of N" part's N, are Start at + rows - 1 and Start at + Count - 1 (rows numbered together:
// with --per-folder, the largest folder's).
void CheckNumbersFit(const TCliOptions& options, const TFileList& list) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  if (!options.StartGiven && !options.CountText) return;
  const std::int64_t first = FieldToInt(list.Options.StartAt);
  const std::int64_t rows = static_cast<std::int64_t>(NumberedRows(list));
  const std::int64_t of = FieldToInt(list.Options.Count);
  const std::int64_t last = first + std::max(rows, of) - 1;
  if (last > kMost) {
    throw TUsageError("--start " + std::to_string(first) + " with " +
                      std::to_string(std::max(rows, of)) + (of > rows ? " as --count" : " rows") +
                      " numbers past " + std::to_string(kMost) +
                      ", the largest number a name takes");
  }
}

TRunOrder RunOrder(const TCliOptions& options) {
  return options.SafeOrder ? TRunOrder::Safe : TRunOrder::List;
}

// Why --apply renamed nothing, and how to go on.
std::string RefusalText(const TCliOptions& options, const TPlanProblems& problems) {
  const std::size_t count = problems.Count();
  std::string text = "nothing renamed: " + std::to_string(count) +
                     (count == 1 ? " row has a problem" : " rows have a problem") +
                     "; fix the names";
  if (problems.HeldBySet() && !options.SafeOrder) text += ", use --order safe";
  return text + ", or give --skip-problems to rename the rows that have none";
}

// Renames the rows to the names of the plan the report has opened (RunStarts) and reports the
// outcomes. Ctrl-C, SIGTERM and SIGHUP from the first rename on stop the run between two
// steps; the caller ends the program as the signal asked once the report is out.
int RunApply(const TCliOptions& options, TPlanView& view, TPlanNames& names, TReport& report) {
  TRunOptions run;
  run.Order = view.Order();
  // The run's record goes on the disk before its first rename; without it nothing is renamed.
  run.Record = options.Record;
  // A run kept out of no record is still kept from an undo of ours moving its files under it.
  run.LockUnrecorded = true;
  run.Wait = LockWaitOf(options.Wait);
  const TInterruptGuard interrupts;
  run.Stop = TInterruptGuard::StopQuestion();
  TProgressLine renaming(!options.Json() && StandardErrorIsTerminal(), "Renaming");
  run.Progress = [&renaming](std::size_t done, std::size_t total) { renaming.Report(done, total); };
  // The run renames to the very names the plan showed, composed once.
  const TRunOutcomes outcomes = RunRenames(view.List(), names.Take(), run);
  renaming.Finish();
  view.AttachOutcomes(outcomes);
  report.RunEnded(view, TEnding{StopSignal()});
  if (!outcomes.RecordEndError().empty()) {
    // The renames stand; an undo finds the files by looking, as after a crash.
    return Fail(kExitRenameFailed,
                "the run's record could not be finished: " + outcomes.RecordEndError());
  }
  return outcomes.CountOf(TRenameResult::Failed) > 0 ? kExitRenameFailed : kExitOk;
}

}  // namespace

int RunPlan(const TCliOptions& options, TReport& report, TOutputStream& out) {
  // Checked here, where the naming values are final (--settings may bring the base name).
  if (options.Naming.Renumber && !options.Naming.BaseName.empty()) {
    throw TUsageError(
        "--renumber takes the old numbers off the old names, which only --base \"\" keeps in "
        "the new names");
  }
  const bool showProgress = !options.Json() && StandardErrorIsTerminal();
  TFileList list;
  list.Options = options.Naming;
  list.SetSort(options.Sort);
  list.SetReverse(options.Reverse);
  // The "of N" of each folder is its own row count unless --count says otherwise.
  list.SetPerFolder(options.PerFolder, !options.CountText);
  ReadEntries(options, showProgress, list);
  list.ReleaseSortKeys();  // every row is in and in order
  if (options.CountText) list.Options.Count = *options.CountText;
  CheckNumbersFit(options, list);

  TPlanNames names(list);
  // A plan shown, or one that --apply weighs before renaming anything, shows every problem it
  // can see; with --skip-problems the run reports the real reason of each row it cannot rename,
  // so its plan shows only what the names decide.
  const bool forRun = options.Apply && options.SkipProblems;
  const TPlanProblems problems(list, names.All(), RunOrder(options), forRun);
  TPlanView view(list, names, problems, RunOrder(options));
  if (!options.Apply) {
    report.Plan(view, false);
    out.Flush();
    if (options.Check && problems.Count() > 0) {
      const std::size_t count = problems.Count();
      return Fail(kExitProblems,
                  std::to_string(count) + (count == 1 ? " row has" : " rows have") + " a problem");
    }
    return kExitOk;
  }
  if (problems.Count() > 0 && !options.SkipProblems) {
    report.Plan(view, true);
    out.Flush();
    return Fail(kExitProblems, RefusalText(options, problems));
  }
  // What the report says before the run is out before the first rename: output that cannot be
  // written (a full disk, a closed pipe) stops everything here; once renaming has begun the run
  // goes to its end, since a half-done run is worse than a lost report.
  report.RunStarts(view);
  if (!out.Flush() || !out.StillOpen()) return kExitOutputFailed;
  return RunApply(options, view, names, report);
}

}  // namespace sequora
