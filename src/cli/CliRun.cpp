// CliRun: sequora-cli from parsed arguments to the printed plan, the run and the exit code.
#include "cli/CliRun.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/Version.h"
#include "cli/CliOptions.h"
#include "cli/JsonText.h"
#include "cli/OutputStream.h"
#include "cli/TableText.h"
#include "core/FileList.h"
#include "core/RenameRun.h"
#include "core/Status.h"
#include "platform/DateTimeText.h"

#ifdef _WIN32
#include "settings/StoredSettings.h"
#endif

namespace sequora {
namespace {

template <typename T>
void AppendNumber(std::string& out, T value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendJsonOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, text);
  }
}

const char* ResultWord(TRenameResult result) {
  switch (result) {
    case TRenameResult::Renamed: return "renamed";
    case TRenameResult::Unchanged: return "unchanged";
    case TRenameResult::Failed: break;
  }
  return "failed";
}

// Everything known of the rows before the run, in list order.
struct TPlan {
  std::vector<std::string> NewNames;
  std::vector<std::string> Problems;
};

// Before a run (`forRun`) only what the names decide is shown: the run itself tries every file
// a moment later and reports the real reason, so opening each file first would only double the
// file system's work.
TPlan MakePlan(const TFileList& list, bool forRun) {
  TPlan plan;
  plan.NewNames = list.ComposeAllNames();
  plan.Problems.reserve(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (!forRun) {
      plan.Problems.push_back(PlanProblem(list, i, plan.NewNames[i]));
    } else if (plan.NewNames[i] == list.Row(i).OldName) {
      plan.Problems.emplace_back();
    } else {
      plan.Problems.push_back(RenameBlocker(list.Row(i), plan.NewNames[i]).value_or(""));
    }
  }
  return plan;
}

void WritePlanTable(TOutputStream& out, const TFileList& list, const TPlan& plan) {
  out << "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\n";
  std::string& buffer = out.Buffer();
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const TFileRow& row = list.Row(i);
    AppendNumber(buffer, i);
    buffer += '\t';
    AppendTableCell(buffer, row.OldName);
    buffer += '\t';
    AppendTableCell(buffer, plan.NewNames[i]);
    buffer += '\t';
    AppendTableCell(buffer, row.Folder);
    buffer += '\t';
    buffer += row.SizeText();
    buffer += '\t';
    AppendTableCell(buffer, row.TimeText());
    buffer += '\t';
    buffer += row.AttributeText;
    buffer += '\t';
    AppendTableCell(buffer, plan.Problems[i]);
    buffer += '\n';
    out.MaybeFlush();
  }
}

void WriteOutcomeTable(TOutputStream& out, const std::vector<TRowOutcome>& outcomes) {
  out << "\nindex\told\tnew\tresult\n";
  std::string& buffer = out.Buffer();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const TRowOutcome& outcome = outcomes[i];
    AppendNumber(buffer, i);
    buffer += '\t';
    AppendTableCell(buffer, outcome.OldName);
    buffer += '\t';
    AppendTableCell(buffer, outcome.NewName);
    buffer += '\t';
    buffer += ResultWord(outcome.Result);
    if (outcome.Result == TRenameResult::Failed) {
      buffer += ": ";
      AppendTableCell(buffer, outcome.Error);
    }
    buffer += '\n';
    out.MaybeFlush();
  }
}

// The one JSON object is {"rows":[...]}; its opening and closing are written apart from the rows,
// so that a run can find its output unwritable before it renames anything.
constexpr std::string_view kJsonOpening = "{\"rows\":[";
constexpr std::string_view kJsonClosing = "]}\n";

// The rows of the JSON object; `outcomes` is null for the plan alone.
void WriteJsonRows(TOutputStream& out, const TFileList& list, const TPlan& plan,
                   const std::vector<TRowOutcome>* outcomes) {
  std::string& buffer = out.Buffer();
  for (std::size_t i = 0; i < plan.NewNames.size(); ++i) {
    const TFileRow& row = list.Row(i);
    if (i > 0) buffer += ',';
    buffer += "{\"index\":";
    AppendNumber(buffer, i);
    buffer += ",\"old\":";
    AppendJsonString(buffer, row.OldName);
    buffer += ",\"new\":";
    AppendJsonString(buffer, plan.NewNames[i]);
    buffer += ",\"folder\":";
    AppendJsonString(buffer, row.Folder);
    buffer += ",\"size\":";
    if (row.ShowsSizeAndTime) {
      AppendNumber(buffer, row.Size);
    } else {
      buffer += "null";
    }
    buffer += ",\"time\":";
    if (row.ShowsSizeAndTime && row.Time) {
      AppendJsonString(buffer, platform::FormatIsoDateTime(*row.Time));
    } else {
      buffer += "null";
    }
    buffer += ",\"attributes\":";
    AppendJsonString(buffer, row.AttributeText);
    buffer += ",\"problem\":";
    AppendJsonOrNull(buffer, plan.Problems[i]);
    if (outcomes != nullptr) {
      const TRowOutcome& outcome = (*outcomes)[i];
      buffer += ",\"result\":\"";
      buffer += ResultWord(outcome.Result);
      buffer += "\",\"error\":";
      if (outcome.Result == TRenameResult::Failed) {
        // A failure always says why, even if the system gave no words for it.
        AppendJsonString(buffer, outcome.Error.empty() ? std::string_view("failed") : outcome.Error);
      } else {
        buffer += "null";
      }
    }
    buffer += '}';
    out.MaybeFlush();
  }
}

int UsageError(const std::string& message) {
  TOutputStream err(TOutputStream::TTarget::StdErr);
  err << "sequora-cli: " << message << "\n";
  return kExitUsage;
}

}  // namespace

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
  if (options.Paths.empty() && options.FilesFrom.empty()) {
    return UsageError("no paths given (see --help)");
  }

  // Every list source is read before anything is added, so a bad one leaves stdout empty.
  std::vector<std::string> listedPaths;
  for (const std::string& source : options.FilesFrom) {
    std::string error;
    const auto bytes = ReadPathSource(source, error);
    if (!bytes) return UsageError(error);
    SplitPathList(*bytes, options.NullSeparated, listedPaths);
  }

  TFileList list;
  list.Options = options.Naming;
  if (!options.Paths.empty()) list.AddFiles(options.Paths);
  if (!listedPaths.empty()) list.AddFiles(listedPaths);
  if (options.CountText) list.Options.Count = *options.CountText;

  const TPlan plan = MakePlan(list, options.Apply);
  TOutputStream out(TOutputStream::TTarget::StdOut);
  if (!options.Apply) {
    if (options.Json) {
      out << kJsonOpening;
      WriteJsonRows(out, list, plan, nullptr);
      out << kJsonClosing;
    } else {
      WritePlanTable(out, list, plan);
    }
    return out.Flush() ? kExitOk : kExitOutputFailed;
  }

  // The plan is on screen before the run starts (for --json, the object's opening). Output that
  // cannot be written (a full disk, a closed pipe) then stops everything before any rename; once
  // renaming has begun the run goes to its end, since a half-done run is worse than a lost report.
  if (options.Json) {
    out << kJsonOpening;
  } else {
    WritePlanTable(out, list, plan);
  }
  if (!out.Flush()) return kExitOutputFailed;
  const std::vector<TRowOutcome> outcomes = RunRenames(list);
  std::size_t renamed = 0, unchanged = 0, failed = 0;
  for (const TRowOutcome& outcome : outcomes) {
    switch (outcome.Result) {
      case TRenameResult::Renamed: ++renamed; break;
      case TRenameResult::Unchanged: ++unchanged; break;
      case TRenameResult::Failed: ++failed; break;
    }
  }
  if (options.Json) {
    WriteJsonRows(out, list, plan, &outcomes);
    out << kJsonClosing;
  } else {
    WriteOutcomeTable(out, outcomes);
    std::string& buffer = out.Buffer();
    AppendNumber(buffer, renamed);
    buffer += " renamed, ";
    AppendNumber(buffer, unchanged);
    buffer += " unchanged, ";
    AppendNumber(buffer, failed);
    buffer += " failed\n";
  }
  const bool reported = out.Flush();
  if (failed > 0) return kExitRenameFailed;
  return reported ? kExitOk : kExitOutputFailed;
}

}  // namespace sequora
