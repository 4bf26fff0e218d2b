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
#include "cli/JsonReport.h"
#include "cli/OutputStream.h"
#include "cli/PathList.h"
#include "cli/PlanView.h"
#include "cli/Progress.h"
#include "cli/TableReport.h"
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

// Renames the rows to the names of the plan just shown (for --json, the object's opening) and
// shows the outcomes.
int RunApply(const TCliOptions& options, const TFileList& list, TPlanNames& names,
             const TPlanProblems& problems, TOutputStream& out, TPlanJson& json, bool forPeople,
             bool showProgress) {
  // The run's record goes on the disk before its first rename; without it nothing is renamed.
  TRunOptions run;
  run.Order = RunOrder(options);
  run.Record = options.Record;
  // A run kept out of no record is still kept from an undo of ours moving its files under it.
  run.LockUnrecorded = true;
  run.Wait = LockWaitOf(options.Wait);
  TProgressLine renaming(showProgress, "Renaming");
  if (showProgress)
    run.Progress = [&renaming](std::size_t done, std::size_t total) {
      renaming.Report(done, total);
    };
  std::optional<TRunOutcomes> ran;
  try {
    // The run renames to the very names the plan showed, composed once.
    ran = RunRenames(list, names.Take(), run);
  } catch (const TRecordError& error) {
    return Fail(kExitRenameFailed,
                std::string(error.what()) + "; --no-journal runs without a record");
  } catch (const TRunsBusy& busy) {
    return Fail(kExitRenameFailed, busy.what());
  }
  renaming.Finish();
  const TRunOutcomes& outcomes = *ran;
  const std::size_t failed = outcomes.CountOf(TRenameResult::Failed);
  const std::string& runId = outcomes.RunId();
  if (options.Json) {
    json.Rows(list, nullptr, problems, &outcomes);
    json.Close(runId);
  } else {
    if (forPeople) {
      WriteOutcomesForPeople(out, list, outcomes);
      WriteRunCounts(out, outcomes, true, runId);
    } else {
      WriteOutcomeTable(out, outcomes);
    }
  }
  const bool reported = out.Flush();
  if (!options.Json && !forPeople) {
    // A script reading the rows meets only rows; the counts are for the person watching.
    TOutputStream err(TOutputStream::TTarget::StdErr);
    WriteRunCounts(err, outcomes, false, runId);
  }
  if (!outcomes.RecordEndError().empty()) {
    // The renames stand; an undo finds the files by looking, as after a crash.
    return Fail(kExitRenameFailed,
                "the run's record could not be finished: " + outcomes.RecordEndError());
  }
  if (failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

}  // namespace

int RunPlan(const TCliOptions& options) {
  // Checked here, where the naming values are final (--settings may bring the base name).
  if (options.Naming.Renumber && !options.Naming.BaseName.empty()) {
    throw TUsageError(
        "--renumber takes the old numbers off the old names, which only --base \"\" keeps in "
        "the new names");
  }
  const bool forPeople = !options.Json && StandardOutputIsTerminal();
  const bool showProgress = !options.Json && StandardErrorIsTerminal();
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
  // --check and --all-or-nothing weigh every problem a plan alone shows; a run's plan shows those
  // of the names, since the run reports every other reason as it meets it.
  const bool planAlone = !options.Apply || options.AllOrNothing;
  const TPlanProblems problems(list, names.All(), RunOrder(options), !planAlone);
  const std::size_t problemCount =
      options.Check || options.AllOrNothing ? problems.Count(names.All()) : 0;
  TOutputStream out(TOutputStream::TTarget::StdOut);
  TPlanJson json(out);
  if (!options.Apply || problemCount > 0) {
    if (options.Json) {
      json.Open(list);
      json.Rows(list, &names, problems, nullptr);
      json.Close({});
    } else if (forPeople) {
      WritePlanForPeople(out, list, names, problems);
    } else {
      WritePlanTable(out, list, names, problems);
    }
    const bool written = out.Flush();
    if (problemCount > 0) {
      const std::string rows =
          std::to_string(problemCount) + (problemCount == 1 ? " row has" : " rows have");
      return Fail(kExitProblems, options.Apply
                                     ? "nothing renamed: " + rows + " a problem (--all-or-nothing)"
                                     : rows + " a problem");
    }
    return written ? kExitOk : kExitOutputFailed;
  }

  // The plan is on screen before the run starts (for --json, the object's opening). Output that
  // cannot be written (a full disk, a closed pipe) then stops everything before any rename; once
  // renaming has begun the run goes to its end, since a half-done run is worse than a lost report.
  if (options.Json) {
    json.Open(list);
  } else if (forPeople) {
    WritePlanForPeople(out, list, names, problems);
  } else {
    WritePlanTable(out, list, names, problems);
  }
  if (!out.Flush()) return kExitOutputFailed;
  return RunApply(options, list, names, problems, out, json, forPeople, showProgress);
}

}  // namespace sequora
