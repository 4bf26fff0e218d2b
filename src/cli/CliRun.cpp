// CliRun: sequora-cli from parsed arguments to the printed plan, the run and the exit code.
#include "cli/CliRun.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Version.h"
#include "cli/CliOptions.h"
#include "cli/CliRuns.h"
#include "cli/Progress.h"
#include "cli/TerminalTable.h"
#include "core/JsonText.h"
#include "cli/OutputStream.h"
#include "cli/TableText.h"
#include "core/Compose.h"
#include "core/FileList.h"
#include "core/Journal.h"
#include "core/RenameRun.h"
#include "core/Status.h"
#include "platform/DateTimeText.h"
#include "platform/PinnedFolder.h"
#include "platform/StateFiles.h"

#ifdef _WIN32
#include "settings/StoredSettings.h"
#endif

namespace sequora {
namespace {

void AppendJsonOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, text);
  }
}

// The Problem column: before a run (`forRun`) only what the names decide is shown, since the run
// itself tries every file a moment later and reports the real reason; a plan alone adds what
// the access check said when the row was read. No file is opened again for it.
std::string ProblemText(const TFileList& list, std::size_t index, std::string_view newName,
                        bool forRun) {
  if (!forRun) return PlanProblem(list, index, newName);
  if (newName == list.OldName(index)) return {};
  const auto blocker = RenameBlocker(list.OldName(index), newName);
  return blocker ? RowErrorText(*blocker) : std::string();
}

// The new names of a plan: composed once when a run follows (the run renames to exactly these),
// else composed row by row as they are written.
class TPlanNames {
 public:
  TPlanNames(const TFileList& list, bool keep)
      : composer_(list.Options, static_cast<std::int32_t>(list.Count())) {
    if (keep) kept_ = list.ComposeNames();
    keep_ = keep;
    list_ = &list;
  }
  std::string_view operator[](std::size_t index) {
    if (keep_) return kept_[index];
    scratch_.clear();
    composer_.AppendTo(scratch_, static_cast<std::int32_t>(index), list_->OldName(index));
    return scratch_;
  }
  TNewNames Take() { return std::move(kept_); }

 private:
  TComposer composer_;
  const TFileList* list_ = nullptr;
  bool keep_ = false;
  TNewNames kept_;
  std::string scratch_;
};

// The Time column's texts; files listed together mostly share their second.
class TTimeTexts {
 public:
  std::string_view Table(const TFileList& list, std::size_t index) {
    Make(list, index);
    return text_;
  }
  std::string_view Iso(const TFileList& list, std::size_t index) {
    Make(list, index);
    return iso_;
  }

 private:
  void Make(const TFileList& list, std::size_t index) {
    if (!list.HasTime(index)) {
      made_ = false;
      text_.clear();
      iso_.clear();
      return;
    }
    const std::int64_t stamp = list.Stamp(index);
    if (made_ && stamp == stamp_) return;
    made_ = true;
    stamp_ = stamp;
    const auto time = platform::LocalTimeOfStamp(stamp);
    text_ = time ? platform::FormatDateTime(*time) : std::string();
    iso_ = time ? platform::FormatIsoDateTime(*time) : std::string();
  }

  bool made_ = false;
  std::int64_t stamp_ = 0;
  std::string text_;
  std::string iso_;
};

void WritePlanTable(TOutputStream& out, const TFileList& list, TPlanNames& names, bool forRun) {
  out << "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\n";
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
    if (list.FolderIndex(i) != folder) {
      folder = list.FolderIndex(i);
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
    if (shows) AppendNumber(buffer, list.Size(i));
    buffer += '\t';
    if (shows) AppendTableCell(buffer, times.Table(list, i));
    buffer += '\t';
    buffer += attributeLetters;
    buffer += '\t';
    AppendTableCell(buffer, ProblemText(list, i, newName, forRun));
    buffer += '\n';
    out.MaybeFlush();
  }
}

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
    if (outcomes.Result(i) == TRenameResult::Failed) {
      buffer += ": ";
      AppendTableCell(buffer, outcomes.ErrorText(i));
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

// The plan and the outcomes for a person at a terminal: lined up, problems marked.
void WritePlanForPeople(TOutputStream& out, const TFileList& list, TPlanNames& names, bool forRun) {
  std::size_t oldWidth = 0;
  for (std::size_t i = 0; i < list.Count() && i < 10000; ++i)
    oldWidth = std::max(oldWidth, CellWidth(list.OldName(i)));
  const TTerminalTable table(list.Count(), oldWidth, ColourWanted());
  std::string& buffer = out.Buffer();
  table.AppendHeading(buffer, "Problem");
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view newName = names[i];
    const std::string problem = ProblemText(list, i, newName, forRun);
    table.AppendRow(buffer, i, list.OldName(i), newName, problem, !problem.empty());
    out.MaybeFlush();
  }
}

void WriteOutcomesForPeople(TOutputStream& out, const TRunOutcomes& outcomes) {
  std::size_t oldWidth = 0;
  for (std::size_t i = 0; i < outcomes.size() && i < 10000; ++i) {
    oldWidth = std::max(oldWidth, CellWidth(outcomes.OldName(i)));
  }
  const TTerminalTable table(outcomes.size(), oldWidth, ColourWanted());
  std::string& buffer = out.Buffer();
  buffer += '\n';
  table.AppendHeading(buffer, "Result");
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const bool failed = outcomes.Result(i) == TRenameResult::Failed;
    std::string note = ResultWord(outcomes.Result(i));
    if (failed) note += ": " + outcomes.ErrorText(i);
    table.AppendRow(buffer, i, outcomes.OldName(i), outcomes.NewName(i), note, failed);
    out.MaybeFlush();
  }
}

// The one JSON object is {"rows":[...]}; its opening and closing are written apart from the rows,
// so that a run can find its output unwritable before it renames anything.
constexpr std::string_view kJsonOpening = "{\"rows\":[";
constexpr std::string_view kJsonClosing = "]}\n";

// The rows of the JSON object; `outcomes` is null for the plan alone, whose names come from
// `names`; after a run the names are the run's.
void WriteJsonRows(TOutputStream& out, const TFileList& list, TPlanNames* names,
                   const TRunOutcomes* outcomes) {
  std::string& buffer = out.Buffer();
  TTimeTexts times;
  const bool forRun = outcomes != nullptr;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view newName = forRun ? outcomes->NewName(i) : (*names)[i];
    const bool shows = list.ShowsSizeAndTime(i);
    if (i > 0) buffer += ',';
    buffer += "{\"index\":";
    AppendNumber(buffer, i);
    buffer += ",\"old\":";
    AppendJsonString(buffer, list.OldName(i));
    buffer += ",\"new\":";
    AppendJsonString(buffer, newName);
    buffer += ",\"folder\":";
    AppendJsonString(buffer, list.FolderText(i));
    buffer += ",\"size\":";
    if (shows) {
      AppendNumber(buffer, list.Size(i));
    } else {
      buffer += "null";
    }
    buffer += ",\"time\":";
    const std::string_view iso = shows ? times.Iso(list, i) : std::string_view();
    if (!iso.empty()) {
      AppendJsonString(buffer, iso);
    } else {
      buffer += "null";
    }
    buffer += ",\"attributes\":";
    AppendJsonString(buffer, AttributeLetters(list.Attributes(i)));
    buffer += ",\"problem\":";
    AppendJsonOrNull(buffer, ProblemText(list, i, newName, forRun));
    if (forRun) {
      buffer += ",\"result\":\"";
      buffer += ResultWord(outcomes->Result(i));
      buffer += "\",\"error\":";
      if (outcomes->Result(i) == TRenameResult::Failed) {
        // A failure always says why, even if the system gave no words for it.
        const std::string error = RowErrorText(outcomes->Error(i));
        AppendJsonString(buffer,
                         error.empty() ? std::string_view("failed") : std::string_view(error));
      } else {
        buffer += "null";
      }
    }
    buffer += '}';
    out.MaybeFlush();
  }
}

}  // namespace

int UsageError(const std::string& message) {
  TOutputStream err(TOutputStream::TTarget::StdErr);
  err << "sequora-cli: " << message << "\n";
  return kExitUsage;
}

int Failure(const std::string& message) {
  TOutputStream err(TOutputStream::TTarget::StdErr);
  err << "sequora-cli: " << message << "\n";
  return kExitRenameFailed;
}

int RunCli(const std::vector<std::string>& args) {
  TCliParse parse = ParseCliArgs(args);
  if (!parse.Error.empty()) return UsageError(parse.Error);

  if (parse.Options.Help || parse.Options.Version) {
    TOutputStream out(TOutputStream::TTarget::StdOut);
    out << (parse.Options.Help ? UsageText() : std::string("sequora-cli ") + kVersionText + "\n");
    return out.Flush() ? kExitOk : kExitOutputFailed;
  }
  if (parse.Options.Settings) {
#ifdef _WIN32
    // What the window would start with takes the place of the first-run values; the options
    // given are read again on top of it. The registry is only read, never created.
    parse = ParseCliArgs(args, ReadStoredNaming());
#else
    return UsageError("--settings: the window's settings are kept only on Windows");
#endif
  }
  const TCliOptions& options = parse.Options;
  if (options.Undo) return RunUndo(options);
  if (options.History) return RunHistory(options);
  if (options.Paths.empty() && options.FilesFrom.empty()) {
    return UsageError("no paths given (see --help)");
  }

  // Every path joins one batch, the arguments first; the list sources are read in blocks and
  // added as they are read. Nothing is written before every source has been read, so a bad one
  // leaves stdout empty.
  const bool forPeople = !options.Json && StandardOutputIsTerminal();
  const bool showProgress = !options.Json && StandardErrorIsTerminal();
  TFileList list;
  list.Options = options.Naming;
  {
    TProgressLine reading(showProgress, "Reading");
    const std::size_t known = options.FilesFrom.empty() ? options.Paths.size() : 0;
    std::size_t added = 0;
    auto add = [&](std::string_view path) {
      list.AddToBatch(path);
      if ((++added & 1023) == 0) reading.Report(added, known);
    };
    for (const std::string& path : options.Paths) add(path);
    for (const std::string& source : options.FilesFrom) {
      std::string error;
      if (!ReadPathList(source, options.NullSeparated, add, error)) return UsageError(error);
    }
    list.EndBatch();
  }
  if (options.CountText) list.Options.Count = *options.CountText;

  TPlanNames names(list, options.Apply);
  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (!options.Apply) {
    if (options.Json) {
      out << kJsonOpening;
      WriteJsonRows(out, list, &names, nullptr);
      out << kJsonClosing;
    } else if (forPeople) {
      WritePlanForPeople(out, list, names, false);
    } else {
      WritePlanTable(out, list, names, false);
    }
    return out.Flush() ? kExitOk : kExitOutputFailed;
  }

  // The plan is on screen before the run starts (for --json, the object's opening). Output that
  // cannot be written (a full disk, a closed pipe) then stops everything before any rename; once
  // renaming has begun the run goes to its end, since a half-done run is worse than a lost report.
  if (options.Json) {
    out << kJsonOpening;
  } else if (forPeople) {
    WritePlanForPeople(out, list, names, true);
  } else {
    WritePlanTable(out, list, names, true);
  }
  if (!out.Flush()) return kExitOutputFailed;

  // The run's record goes on the disk before its first rename; without it nothing is renamed.
  TRunOptions run;
  run.Order = options.SafeOrder ? TRunOrder::Safe : TRunOrder::List;
  run.Record = options.Journal;
  TProgressLine renaming(showProgress, "Renaming");
  if (showProgress)
    run.Progress = [&renaming](std::size_t done, std::size_t total) {
      renaming.Report(done, total);
    };
  std::optional<TRunOutcomes> ran;
  try {
    // The run renames to the very names the plan showed, composed once.
    ran = RunRenames(list, names.Take(), run);
  } catch (const TJournalError& error) {
    return Failure(std::string(error.what()) + "; --no-journal runs without a record");
  }
  renaming.Finish();
  const TRunOutcomes& outcomes = *ran;
  const std::size_t failed = outcomes.CountOf(TRenameResult::Failed);
  const std::string& runId = outcomes.RunId();
  if (options.Json) {
    WriteJsonRows(out, list, nullptr, &outcomes);
    out << "]";
    if (!runId.empty()) {
      out << ",\"run\":";
      AppendJsonString(out.Buffer(), runId);
    }
    out << "}\n";
  } else {
    if (forPeople) {
      WriteOutcomesForPeople(out, outcomes);
    } else {
      WriteOutcomeTable(out, outcomes);
    }
    std::string& buffer = out.Buffer();
    AppendNumber(buffer, outcomes.CountOf(TRenameResult::Renamed));
    buffer += " renamed, ";
    AppendNumber(buffer, outcomes.CountOf(TRenameResult::Unchanged));
    buffer += " unchanged, ";
    AppendNumber(buffer, failed);
    buffer += " failed\n";
    if (forPeople && !runId.empty())
      buffer += "Recorded as run " + runId + "; sequora-cli --undo takes it back.\n";
  }
  const bool reported = out.Flush();
  if (!outcomes.JournalEndError().empty()) {
    // The renames stand; an undo finds the files by looking, as after a crash.
    return Failure("the run's record could not be finished: " + outcomes.JournalEndError());
  }
  if (failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
