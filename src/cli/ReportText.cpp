// ReportText: what every form of the report says alike.
#include "cli/ReportText.h"

#include <cstdint>

#include "cli/Interrupt.h"
#include "cli/TableText.h"
#include "core/json/JsonWriter.h"
#include "platform/NumberText.h"
#include "platform/PinnedFolder.h"
#include "platform/DateTimeText.h"

namespace sequora {
namespace {

void AppendCount(std::string& out, std::uint64_t count, bool forPeople) {
  if (forPeople) {
    out += platform::GroupedNumber(count);
  } else {
    AppendNumber(out, count);
  }
}

// A row counts as not tried by its error's kind, not by its result; the counts and the result
// words below all ask this first, so that they agree.
bool NotTried(const TRowError& error) { return error.Kind == TRowErrorKind::NotTried; }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysOfDate(std::int64_t year, unsigned month, unsigned day) {
  // The year is taken to begin in March, so that a leap day comes last in it; January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Eras are blocks of 400 years, rounded down for negative years too: year -1 gives -400 / 400 =
  // -1, which leaves yearOfEra at 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // March becomes month 0 and February month 11; adding -3 to an unsigned month wraps round to the
  // right value. December gives (153 * 9 + 2) / 5 = 275, the days from 1 March to 1 December.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 is the day number of 1970-01-01 counted from 1 March of
  // year 0. For that date the era is 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

TShownCounts RunCounts(const TRunOutcomes& outcomes) {
  TShownCounts counts;
  counts.Rows = outcomes.size();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // A row not tried has a result as well, so it must leave the loop here or it would be counted
    // twice.
    if (NotTried(outcomes.Error(i))) {
      ++counts.NotTried;
      continue;
    }
    switch (outcomes.Result(i)) {
      case TRenameResult::Renamed: ++counts.Renamed; break;
      case TRenameResult::Unchanged: ++counts.Unchanged; break;
      case TRenameResult::Failed: ++counts.Failed; break;
    }
  }
  return counts;
}

// The report's Failed includes the rows not tried, so they are taken out of it: 10 failed with 7
// of them not tried becomes 3 failed and 7 not tried. Rows is summed only after that, or those
// rows would count twice.
TShownCounts UndoCounts(const TUndoReport& report) {
  TShownCounts counts;
  counts.Renamed = report.Counts.Renamed;
  counts.Unchanged = report.Counts.Unchanged;
  counts.Failed = report.Counts.Failed;
  for (std::size_t k = 0; k < report.Outcomes.size(); ++k) {
    if (NotTried(report.Outcomes.Error(k))) ++counts.NotTried;
  }
  counts.Failed -= counts.NotTried;
  counts.Rows = counts.Renamed + counts.Unchanged + counts.Failed + counts.NotTried;
  return counts;
}

std::string CountsLine(const TShownCounts& counts, bool undo, bool forPeople) {
  std::string line;
  AppendCount(line, counts.Renamed, forPeople);
  line += undo ? " renamed back, " : " renamed, ";
  AppendCount(line, counts.Unchanged, forPeople);
  line += " unchanged, ";
  AppendCount(line, counts.Failed, forPeople);
  line += " failed";
  if (counts.NotTried > 0) {
    line += ", ";
    AppendCount(line, counts.NotTried, forPeople);
    line += " not tried";
  }
  return line;
}

std::string RunClosing(const TRunOutcomes& outcomes, const TShownCounts& counts,
                       const TEnding& ending, bool forPeople) {
  const std::string& run = outcomes.RunId();
  if (run.empty()) {
    // Without a run id there is nothing to undo by; the warning is given only when a signal
    // stopped the run after it had renamed something.
    if (ending.Signal == 0 || counts.Renamed == 0) return {};
    return "Not recorded (--no-record): nothing can take back the " +
           (forPeople ? platform::GroupedNumber(counts.Renamed) : std::to_string(counts.Renamed)) +
           " files renamed.\n";
  }
  // A run that renamed nothing has nothing to take back.
  if (counts.Renamed == 0) return "Recorded as run " + run + "; nothing was renamed.\n";
  if (ending.Signal == 0) {
    return "Recorded as run " + run + "; sequora-cli --undo " + run + " --apply takes it back.\n";
  }
  return "Recorded as run " + run + "; sequora-cli --undo " + run + " --apply takes back the " +
         (forPeople ? platform::GroupedNumber(counts.Renamed) : std::to_string(counts.Renamed)) +
         (counts.Renamed == 1 ? " file renamed.\n" : " files renamed.\n");
}

// The text holds no count, so the flag for grouped digits has no use here and stays unnamed.
std::string UndoClosing(const TUndoReport& report, const TEnding& ending, bool) {
  if (ending.Signal == 0) return {};
  return "sequora-cli --undo " + report.Run.Id + " --apply goes on with the rest.\n";
}

std::string_view SignalName(int signal) {
  switch (signal) {
    case kSignalHangUp: return "SIGHUP";
    case kSignalInterrupt: return "SIGINT";
    case kSignalTerminate: return "SIGTERM";
    default: break;
  }
  return "a signal";
}

std::string_view RunResultWord(const TRunOutcomes& outcomes, std::size_t index) {
  if (NotTried(outcomes.Error(index))) return "not tried";
  return ResultWord(outcomes.Result(index));
}

std::string_view UndoResultWord(const TUndoOutcome& outcome) {
  if (NotTried(outcome.Error)) return "not tried";
  return ResultWord(outcome.Result);
}

void AppendFailureLine(std::string& out, std::string_view folder, std::string_view name,
                       std::string_view reason) {
  // Nothing is put between folder and name, so the folder must bring its own closing separator.
  out += "sequora-cli: ";
  AppendTableCell(out, folder);
  AppendTableCell(out, name);
  out += ": ";
  out += reason;
  out += '\n';
}

std::string LocalMinute(std::string_view utc) {
  // "YYYY-MM-DDTHH:MM:SSZ", as the records write it.
  const auto digits = [&](std::size_t at, std::size_t count, int& value) {
    // Fails at the first character that is not a digit or lies past the end; value then holds only
    // a part and must not be used.
    value = 0;
    for (std::size_t k = at; k < at + count; ++k) {
      if (k >= utc.size() || utc[k] < '0' || utc[k] > '9') return false;
      value = value * 10 + (utc[k] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Month and day are checked before DaysOfDate, whose formula would take a month such as 13 and
  // give a wrong day without a sign of it.
  if (utc.size() != 20 || utc.back() != 'Z' || !digits(0, 4, year) || !digits(5, 2, month) ||
      !digits(8, 2, day) || !digits(11, 2, hour) || !digits(14, 2, minute) ||
      !digits(17, 2, second) || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::string(utc);
  }
  // "2026-12-15T17:46:32Z" is day 20802, so 20802 * 86400 + 63992 = 1797356792.
  const std::int64_t seconds =
      DaysOfDate(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second;
  const auto local = platform::LocalTimeOfUnixSeconds(seconds);
  if (!local) return std::string(utc);
  std::string text = platform::FormatIsoDateTime(*local);
  // Relies on the formatted text holding a 'T' and ending in ":SS": the last three characters cut
  // off are the seconds.
  text[text.find('T')] = ' ';
  return text.substr(0, text.size() - 3);
}

const char* UndoneWord(TUndoState state) {
  switch (state) {
    case TUndoState::None: return "no";
    case TUndoState::Interrupted: return "interrupted";
    case TUndoState::Partly: return "partly";
    // Done leaves the switch for the return below it, which gives the function a value on every
    // path.
    case TUndoState::Done: break;
  }
  return "yes";
}

std::vector<std::string> FoldersShown(const TRunSummary& run) {
  std::vector<std::string> folders = run.Folders;
  // Folders may hold fewer names than the run had folders, and FolderCount is the full number: 5
  // folders with 2 held adds "and 3 more".
  if (run.FolderCount > folders.size()) {
    folders.push_back("and " + std::to_string(run.FolderCount - folders.size()) + " more");
  }
  return folders;
}

std::string FolderList(const TRunSummary& run) {
  std::string text;
  const std::vector<std::string> folders = FoldersShown(run);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    if (f > 0) text += "; ";
    text += folders[f];
  }
  return text;
}

std::string DamagedLine(std::size_t damaged, bool forPeople) {
  if (damaged == 0) return {};
  std::string line;
  AppendCount(line, damaged, forPeople);
  return line + (damaged == 1 ? " row" : " rows") +
         " of the record cannot be read and were left alone\n";
}

}  // namespace sequora
