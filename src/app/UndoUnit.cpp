// UndoUnit: the main window's undo of the latest renaming, and the plain words it is told in.
#include "app/UndoUnit.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/MessageForm.h"
#include "core/records/RecordReader.h"
#include "core/undo/Undo.h"
#include "platform/DateTimeText.h"
#include "platform/NumberText.h"
#include "ui/Application.h"

namespace sequora {

namespace {

// The rows left alone that the result lists by name; the rest are counted.
constexpr std::size_t kListedRows = 20;

// A count in the words around it, its digits grouped as the user's locale groups them.
std::string Counted(std::size_t n, const char* one, const char* many) {
  return platform::GroupedNumber(n) + " " + (n == 1 ? one : many);
}

// When a run began, in the user's own date and time; its record keeps it in UTC
// ("2026-12-16T09:30:00Z"). Empty when the record does not say.
std::string WhenText(const std::string& started) {
  SYSTEMTIME utc{}, local{};
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(started.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u", &year, &month, &day, &hour, &minute,
                  &second) != 6) {
    return {};
  }
  utc.wYear = static_cast<WORD>(year);
  utc.wMonth = static_cast<WORD>(month);
  utc.wDay = static_cast<WORD>(day);
  utc.wHour = static_cast<WORD>(hour);
  utc.wMinute = static_cast<WORD>(minute);
  utc.wSecond = static_cast<WORD>(second);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return started;
  return platform::FormatDateTime(platform::TLocalTime{local.wYear, local.wMonth, local.wDay,
                                                       local.wHour, local.wMinute, local.wSecond});
}

// "the renaming made on <when>", or "the last renaming" when its time is not known.
std::string RunName(const TRunSummary& run) {
  const std::string when = WhenText(run.Started);
  return when.empty() ? std::string("the last renaming")
                      : std::string("the renaming made on ") + when;
}

// A folder as people write it: without the separator a record keeps at its end, but a drive's
// root keeps it ("C:\").
std::string FolderText(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
         folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder;
}

// The first one or two folders, then how many more.
std::string FoldersText(const TRunSummary& run) {
  const std::vector<std::string>& shown = run.Folders;
  const std::size_t count = std::max(run.FolderCount, shown.size());
  if (shown.empty()) return {};
  std::string text = std::string(" in ").append(FolderText(shown[0]));
  if (count == 2 && shown.size() >= 2) {
    text.append(" and ").append(FolderText(shown[1]));
  } else if (count > 2 && shown.size() >= 2) {
    text.append(", ").append(FolderText(shown[1])).append(" and ");
    text.append(Counted(count - 2, "more folder", "more folders"));
  } else if (count > 1) {
    text.append(" and ").append(Counted(count - 1, "more folder", "more folders"));
  }
  return text;
}

std::size_t ReadableRows(const TRecordedRun& run) {
  std::size_t readable = 0;
  for (const TRecordedRow& row : run.Rows) readable += row.Damaged ? 0 : 1;
  return readable;
}

std::string Question(const TRunSummary& summary, const TRecordedRun& run) {
  std::string text = std::string("Undo ").append(RunName(summary)).append("?\n\n");
  text.append("It renamed ").append(Counted(summary.Counts.Renamed, "file", "files"));
  text.append(FoldersText(summary)).append(".\n");
  text.append(
      "Every file that is still as the renaming left it gets its old name back; any other is "
      "left alone.");
  if (!summary.Ended) {
    text.append("\n\nThis renaming did not come to its end (the program was stopped during it).");
  }
  if (run.Undone == TUndoState::Interrupted) {
    text.append("\n\nAn earlier undo of it stopped part-way; what it left is taken back now.");
  }
  if (run.DamagedRows > 0) {
    text.append("\n\n").append(Counted(run.DamagedRows, "row", "rows"));
    text.append(" of its record cannot be read; their files are left as they are.");
  }
  return text;
}

std::string Unreadable(const TRunSummary& summary, const std::string& why) {
  std::string text = std::string("The record of ").append(RunName(summary));
  text.append(" cannot be read, so it cannot be undone. Nothing was renamed.");
  if (!why.empty()) text.append("\n\n").append(why);
  return text;
}

// One row left alone: its names and why.
std::string LeftAloneLine(const TUndoOutcome& row, std::size_t ordinal, bool withFolder) {
  if (row.OldName.empty()) {
    return std::string("Row ")
        .append(platform::GroupedNumber(ordinal + 1))
        .append(": ")
        .append(row.ErrorText());
  }
  std::string line(row.OldName);
  line.append(" (now ").append(row.NewName).append(")");
  if (withFolder) line.append(" in ").append(FolderText(std::string(row.Folder)));
  return line.append(": ").append(row.ErrorText());
}

std::string PutBackText(const TResultCounts& counts) {
  if (counts.Renamed == 0) return "No file was put back.";
  return counts.Renamed == 1 ? "1 file was put back under its old name."
                             : platform::GroupedNumber(counts.Renamed) +
                                   " files were put back under their old names.";
}

std::string Outcome(const TRunSummary& summary, const TUndoReport& report) {
  const TResultCounts& counts = report.Counts;
  std::string text = PutBackText(counts);
  if (counts.Unchanged > 0) {
    text.append("\n").append(Counted(counts.Unchanged, "file", "files"));
    text.append(counts.Unchanged == 1 ? " had its old name already."
                                      : " had their old names already.");
  }
  if (counts.Failed > 0) {
    text.append("\n\n").append(Counted(counts.Failed, "file was", "files were"));
    text.append(" left alone:");
    std::size_t listed = 0;
    for (std::size_t k = 0; k < report.Outcomes.size() && listed < kListedRows; ++k) {
      if (report.Outcomes[k].Result != TRenameResult::Failed) continue;
      text.append("\n").append(LeftAloneLine(report.Outcomes[k], k, summary.FolderCount > 1));
      ++listed;
    }
    if (counts.Failed > listed)
      text.append("\nand ").append(platform::GroupedNumber(counts.Failed - listed)).append(" more");
  }
  if (!report.RecordEndError.empty()) {
    text.append("\n\nThe end of this undo could not be recorded (").append(report.RecordEndError);
    text.append("); the files put back keep their old names.");
  }
  return text;
}

std::string StatusNote(const TResultCounts& counts) {
  std::string note = std::string("Undone: ").append(Counted(counts.Renamed, "file", "files"));
  note.append(" put back");
  if (counts.Failed > 0)
    note.append(", ").append(platform::GroupedNumber(counts.Failed)).append(" left alone");
  return note;
}

// The run an undo would take back; none, after saying so, when there is nothing to undo.
std::optional<TRunSummary> RunToUndo() {
  try {
    return FindRunToUndo({});
  } catch (const TNothingToUndo& nothing) {
    Tell(TMessageKind::Information,
         std::string("There is nothing to undo: ") + nothing.what() + ".");
  }
  return std::nullopt;
}

// The whole record of the run; none, after saying so, when it cannot be read.
std::shared_ptr<const TRecordedRun> ReadRun(TRunSummary& summary) {
  std::shared_ptr<const TRecordedRun> run;
  try {
    run = std::make_shared<const TRecordedRun>(ReadRecordedRun(summary.Path));
  } catch (const TRecordError& error) {
    Tell(TMessageKind::Warning, Unreadable(summary, error.what()));
    return nullptr;
  }
  if (ReadableRows(*run) == 0 && run->DamagedRows > 0) {
    Tell(TMessageKind::Warning,
         Unreadable(summary, std::string("None of its ")
                                 .append(Counted(run->DamagedRows, "row", "rows"))
                                 .append(" can be read.")));
    return nullptr;
  }
  // The counts of a run that died are made true from what its files show now.
  CountDiedRun(summary);
  return run;
}

}  // namespace

bool AskToTryAgain(const TRunsBusy& busy, std::string_view action) {
  std::string text = "Another run or undo of Sequora is under way";
  if (!busy.Holder().empty()) text.append(" (").append(busy.Holder()).append(")");
  text.append(", in another Sequora window or in sequora-cli. Nothing has been renamed.\n\n");
  text.append("Choose OK to ").append(action);
  text.append(" once it has ended, or Cancel to leave the files as they are.");
  return AskOkCancel(text);
}

TUndoUnit::TUndoUnit(TUndoWindow& window, TkcSystemMenu& systemMenu) : window_(window) {
  systemMenu.Items.Add("-");
  undo1_ = &systemMenu.Items.Add("&Undo Last Renaming...", [this] { Undo1Click(); });
  undo1_->ShortCut = kScCtrl | 'Z';  // shown beside it; the list's key handler acts on it
  // The component shows the item's state when it is loaded; later states are set here.
  UpdateEntry();
  listHook_.Install(window.ListView(), [this](HWND, UINT msg, WPARAM wParam, LPARAM) {
    return ListViewKey(msg, wParam) ? ui::TAnswer(0) : std::nullopt;
  });
  // A run may have been made or undone elsewhere since: the entry is looked at afresh whenever
  // a window menu opens.
  const auto menuOpens = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> ui::TAnswer {
    if (msg == WM_INITMENUPOPUP && HIWORD(lParam)) UpdateEntry();
    return std::nullopt;
  };
  formMenuHook_.Install(window.MenuWindow(), menuOpens);
  appMenuHook_.Install(ui::Application().Handle(), menuOpens);
}

void TUndoUnit::UpdateEntry() {
  bool enabled = true;
  try {
    FindRunToUndo({});
  } catch (const TNothingToUndo&) {
    enabled = false;
  } catch (const Exception&) {
    enabled = true;  // the runs folder cannot be used: the entry's click tells why
  }
  SetEntryEnabled(enabled);
}

void TUndoUnit::SetEntryEnabled(bool enabled) {
  undo1_->Enabled = enabled;
  const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
  for (HWND window : {window_.MenuWindow(), ui::Application().Handle()}) {
    if (HMENU menu = GetSystemMenu(window, FALSE)) EnableMenuItem(menu, undo1_->Command(), flags);
  }
}

bool TUndoUnit::ListViewKey(UINT msg, WPARAM key) {
  const bool ctrlAlone =
      GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
  if (msg == WM_KEYDOWN && key == 'Z' && ctrlAlone) {
    Undo1Click();
    return true;
  }
  // The character the key makes is no search text for the list.
  return msg == WM_CHAR && key == 0x1A;
}

void TUndoUnit::Undo1Click() {
  if (window_.Working()) return;
  std::optional<TRunSummary> summary = RunToUndo();
  const std::shared_ptr<const TRecordedRun> run = summary ? ReadRun(*summary) : nullptr;
  if (!run) {
    UpdateEntry();
    return;
  }
  if (!AskOkCancel(Question(*summary, *run))) return;
  TUndoReport report;
  TUndoOptions options;
  options.Wait.Wait = false;
  for (bool undone = false; !undone;) {
    try {
      window_.DoWork("Undoing", [&](const TUndoWindow::TProgress& progress) {
        options.Progress = progress;
        report = UndoRecordedRun(run, options);
      });
      undone = true;
    } catch (const TRunsBusy& busy) {
      if (!AskToTryAgain(busy, "undo the renaming")) return;
    } catch (const TUndoneAlready&) {
      // Another window or sequora-cli took it back while the question was asked.
      UpdateEntry();
      Tell(TMessageKind::Information,
           "This renaming was undone meanwhile, in another Sequora window or in sequora-cli. "
           "Nothing was renamed.");
      return;
    } catch (const TRecordError& error) {
      throw Exception(
          std::string("The undo could not be recorded, so nothing was renamed: ") + error.what(),
          error.Code());
    }
  }
  UpdateEntry();
  window_.ShowStatusNote(StatusNote(report.Counts));
  Tell(report.Counts.Failed > 0 ? TMessageKind::Warning : TMessageKind::Information,
       Outcome(*summary, report));
}

}  // namespace sequora
