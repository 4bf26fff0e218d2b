// The main window's undo: its entry in the window menus and Ctrl+Z on the list, the question
// before it and the report after it, and runs taken back one after another.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MenuText.h"
#include "ModalSteps.h"
#include "WindowTestKit.h"
#include "app/MessageForm.h"
#include "app/UndoUnit.h"
#include "base/Utf16.h"
#include "core/list/FileList.h"
#include "core/list/ListNames.h"
#include "core/run/RenameRun.h"
#include "core/records/RunRecords.h"
#include "core/run/StepRunner.h"
#include "platform/FolderLock.h"
#include "platform/NumberText.h"
#include "platform/StateFiles.h"
#include "support/Files.h"
#include "ui/Controls.h"
#include "ui/DropTarget.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// The box of ours whose showing runs the step now.
TMessageForm& ShownBox(const TModalSteps& steps) {
  auto* box = dynamic_cast<TMessageForm*>(steps.Shown());
  if (!box) throw std::runtime_error("no message box is shown");
  return *box;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class MainWindowUndoTest : public MainWindowTest {
 protected:
  UINT UndoCommand() { return form_->UndoUnit().Undo1().Command(); }
  void ChooseUndo() { SendMessageW(form_->Handle(), WM_SYSCOMMAND, UndoCommand(), 0); }
  // Chooses the entry and answers its question and then its report with Enter; their texts.
  std::pair<std::string, std::string> UndoAnsweringOk() {
    std::string question, report;
    TModalSteps steps;
    steps
        .Then([&] {
          question = ShownBox(steps).Text();
          PressKey(GetFocus(), VK_RETURN);
        })
        .Then([&] {
          report = ShownBox(steps).Text();
          PressKey(GetFocus(), VK_RETURN);
        });
    steps.StartForEachShowing();
    ChooseUndo();
    return {question, report};
  }
  bool EntryGrayed(HWND window) {
    return (GetMenuState(GetSystemMenu(window, FALSE), UndoCommand(), MF_BYCOMMAND) & MF_GRAYED) !=
           0;
  }
  // Renames whatever the list holds, as OK does.
  void RunRenames() {
    SendMessageW(form_->OkBtn(), BM_CLICK, 0, 0);
    PumpPending();
  }
  void Drop(const Strings& paths) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(Widen(path));
    IDataObject* data = NewFileListData(wide);
    RECT r{};
    GetWindowRect(form_->ListView(), &r);
    const POINTL middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    DWORD effect = DROPEFFECT_COPY;
    form_->DropFileTarget()->DragEnter(data, MK_LBUTTON, middle, &effect);
    effect = DROPEFFECT_COPY;
    form_->DropFileTarget()->Drop(data, 0, middle, &effect);
    data->Release();
    PumpPending();
  }
  std::string Content(const std::string& name) { return test::ReadAll(dir_ / test::FsPath(name)); }
  // The one record in the runs folder.
  std::filesystem::path OnlyRecord() {
    const std::vector<TRecordFile> records = RecordFiles(platform::RunsFolder());
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? std::filesystem::path() : test::FsPath(records[0].Path);
  }
};

// The entry stands after About in both window menus, grayed while there is nothing to undo, and
// a run enables it; Ctrl+Z with nothing to undo says so in a box, never an error box.
TEST_F(MainWindowUndoTest, TheEntryFollowsAboutAndIsGrayedWithNothingToUndo) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  const HWND app = ui::Application().Handle();
  EXPECT_EQ(MenuEntries(GetSystemMenu(form.Handle(), FALSE)),
            (Strings{"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Close", "-",
                     "&About...\t", "-", "&Undo Last Renaming...\tCtrl+Z (grayed)"}));
  EXPECT_EQ(MenuEntries(GetSystemMenu(app, FALSE)),
            (Strings{"Restore", "Minimize", "-", "Close", "-", "&About...", "-",
                     "&Undo Last Renaming... (grayed)"}));

  TModalSteps steps;
  steps.StartForEachShowing();
  ChooseUndo();  // a grayed entry does nothing
  std::string told;
  steps.Then([&] {
    told = ShownBox(steps).Text();
    EXPECT_EQ(ShownBox(steps).Kind(), TMessageKind::Information);
    SendMessageW(ShownBox(steps).OkBtn(), BM_CLICK, 0, 0);  // Ctrl is still down: Enter is not OK
  });
  PressKeyWith(form.ListView(), {VK_CONTROL}, 'Z');
  EXPECT_EQ(told, "There is nothing to undo: no run has been recorded yet.");
  // Looking for something to undo (Ctrl+Z, and each window menu as it opens) makes no runs
  // folder: the first run recorded makes it.
  for (HWND window : {form.Handle(), app}) {
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSystemMenu(window, FALSE)),
                 MAKELPARAM(0, TRUE));
  }
  EXPECT_TRUE(EntryGrayed(form.Handle()));
  EXPECT_FALSE(std::filesystem::exists(state_->Path() / "Sequora"));

  RunRenames();
  EXPECT_TRUE(std::filesystem::is_directory(state_->Path() / "Sequora" / "runs"));
  EXPECT_FALSE(EntryGrayed(form.Handle()));
  EXPECT_FALSE(EntryGrayed(app));
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// A run made by the window is taken back after OK: the question says when, how many files and
// where; while it works the window answers, shows how far it is and ignores input; the report
// and the status bar say what it did; the list is not touched. Then nothing is left to undo.

TEST_F(MainWindowUndoTest, OkTakesTheRunBack) {
  TMainForm& form = Open(MakeFiles({"a.txt", "b.txt"}));
  RunRenames();
  ASSERT_FALSE(Exists("a.txt") || Exists("b.txt"));
  Drop(MakeFiles({"c.txt"}));  // a row the undo leaves where it is

  std::string statusWhenHandled;
  const TWatcher watcher([&] { statusWhenHandled = PanelText(form.StatusBar(), 1); });
  std::string question, report;
  TModalSteps steps;
  steps
      .Then([&] {
        question = ShownBox(steps).Text();
        EXPECT_EQ(ShownBox(steps).Kind(), TMessageKind::Question);
        EXPECT_EQ(GetFocus(), ShownBox(steps).OkBtn());
        PressKey(GetFocus(), VK_RETURN);
        // Waiting when the undo starts: a message for another window, and a click on Cancel.
        watcher.Post();
        PostMessageW(form.CancelBtn(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(form.CancelBtn(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      })
      .Then([&] {
        report = ShownBox(steps).Text();
        EXPECT_EQ(ShownBox(steps).Kind(), TMessageKind::Information);
        EXPECT_EQ(ShownBox(steps).CancelBtn(), nullptr);
        PressKey(GetFocus(), VK_ESCAPE);
      });
  steps.StartForEachShowing();
  ChooseUndo();
  bool quit = false;
  PumpPending(&quit);

  EXPECT_TRUE(question.starts_with("Undo the renaming made on ")) << question;
  EXPECT_TRUE(Contains(question, "?\n\nIt renamed 2 files in " + dir_.string() + ".\n"))
      << question;
  EXPECT_EQ(statusWhenHandled.rfind("Undoing ", 0), 0u) << statusWhenHandled;
  EXPECT_FALSE(quit);
  EXPECT_EQ(report, "2 files were put back under their old names.");
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "Undone: 2 files put back");
  EXPECT_EQ(Content("a.txt"), "a.txt");
  EXPECT_EQ(Content("b.txt"), "b.txt");
  EXPECT_EQ(Column(form.ListView(), 0), (Strings{"c.txt"}));
  EXPECT_TRUE(EntryGrayed(form.Handle()));
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// The counts the question, the report and the status bar tell have their digits grouped as the
// user's locale groups them.
TEST_F(MainWindowUndoTest, CountsAreGroupedAsTheUsersLocaleGroupsThem) {
  Strings names;
  for (int i = 0; i < 1000; ++i) names.push_back(std::string("f").append(std::to_string(1000 + i)));
  TMainForm& form = Open(MakeFiles(names));
  // The count of rows the window's own rules fix keeps its plain digits.
  EXPECT_EQ(PanelText(form.StatusBar(), 0), "1000 objects entered");
  RunRenames();
  const std::string thousand = platform::GroupedNumber(1000);
  ASSERT_NE(thousand, "1000") << "the user's locale groups digits";
  const auto [question, report] = UndoAnsweringOk();
  EXPECT_TRUE(Contains(question, "\n\nIt renamed " + thousand + " files in ")) << question;
  EXPECT_EQ(report, thousand + " files were put back under their old names.");
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "Undone: " + thousand + " files put back");
}

// The question names the first one or two folders of the run, then how many more there are.
TEST_F(MainWindowUndoTest, TheQuestionNamesTwoFoldersAndCountsTheRest) {
  struct Case {
    Strings files;
    std::string said;  // after "It renamed "; DIR stands for the test's folder
  } cases[] = {
      {{"f1/a.txt", "f2/b.txt"}, "2 files in DIR\\f1 and DIR\\f2."},
      {{"f1/a.txt", "f2/b.txt", "f3/c.txt", "f4/d.txt", "f4/e.txt"},
       "5 files in DIR\\f1, DIR\\f2 and 2 more folders."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    form_.reset();
    Open(MakeFiles(c.files));
    RunRenames();
    std::string question;
    TModalSteps steps;
    steps.Then([&] {
      question = ShownBox(steps).Text();
      PressKey(GetFocus(), VK_ESCAPE);
    });
    steps.StartForEachShowing();
    ChooseUndo();
    std::string said = c.said;
    for (std::size_t at; (at = said.find("DIR")) != std::string::npos;) {
      said.replace(at, 3, dir_.string());
    }
    EXPECT_TRUE(Contains(question, std::string("\n\nIt renamed ").append(said).append("\n")))
        << question;
    // Taken back, so that the next case finds only its own run.
    steps.Then([&] { PressKey(GetFocus(), VK_RETURN); }).Then([&] {
      PressKey(GetFocus(), VK_RETURN);
    });
    ChooseUndo();
  }
}

// Rows the undo leaves alone are named with the reason, the first 20 of them, then counted; the
// report warns, and the status bar says it too.
TEST_F(MainWindowUndoTest, TheReportNamesTwentyRowsLeftAloneThenCounts) {
  Strings names;
  for (int i = 0; i < 22; ++i)
    names.push_back(std::string("a").append(std::to_string(100 + i)).append(".txt"));
  TMainForm& form = Open(MakeFiles(names));
  RunRenames();
  MakeFiles(names);  // every old name is taken again
  std::string report;
  TModalSteps steps;
  steps.Then([&] { PressKey(GetFocus(), VK_RETURN); }).Then([&] {
    report = ShownBox(steps).Text();
    EXPECT_EQ(ShownBox(steps).Kind(), TMessageKind::Warning);
    PressKey(GetFocus(), VK_RETURN);
  });
  steps.StartForEachShowing();
  ChooseUndo();
  Strings lines;
  for (std::size_t from = 0, end; from <= report.size(); from = end + 1) {
    end = std::min(report.find('\n', from), report.size());
    lines.push_back(report.substr(from, end - from));
  }
  ASSERT_EQ(lines.size(), 24u) << report;
  EXPECT_EQ(lines[0], "No file was put back.");
  EXPECT_EQ(lines[2], "22 files were left alone:");
  for (std::size_t k = 0; k < 20; ++k) {
    EXPECT_TRUE(lines[3 + k].starts_with(names[k] + " (now ")) << lines[3 + k];
    EXPECT_TRUE(lines[3 + k].ends_with("): its old name is taken now")) << lines[3 + k];
  }
  EXPECT_EQ(lines[23], "and 2 more");
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "Undone: 0 files put back, 22 left alone");
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// Cancel, by its button or by Esc, changes nothing: the files keep their new names and the run
// can still be undone.
TEST_F(MainWindowUndoTest, CancelChangesNothing) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  RunRenames();
  const std::string record = test::ReadAll(OnlyRecord());
  TModalSteps steps;
  steps.Then([&] { SendMessageW(ShownBox(steps).CancelBtn(), BM_CLICK, 0, 0); }).Then([&] {
    PressKey(GetFocus(), VK_ESCAPE);
  });
  steps.StartForEachShowing();
  ChooseUndo();
  ChooseUndo();
  PumpPending();
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_EQ(test::ReadAll(OnlyRecord()), record);
  EXPECT_FALSE(EntryGrayed(form.Handle()));
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "");
}

// Each undo takes back the run before the last one it took back; when every run is back, the
// entry is grayed.
TEST_F(MainWindowUndoTest, EachUndoTakesBackTheRunBefore) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  RunRenames();
  Drop(MakeFiles({"b.txt"}));
  SetWindowTextW(form.EditBase(), L"Second");
  RunRenames();
  ASSERT_FALSE(Exists("a.txt") || Exists("b.txt"));

  std::vector<std::string> reports;
  TModalSteps steps;
  for (int n = 0; n < 2; ++n) {
    steps.Then([&] { PressKey(GetFocus(), VK_RETURN); }).Then([&] {
      reports.push_back(ShownBox(steps).Text());
      PressKey(GetFocus(), VK_RETURN);
    });
  }
  steps.StartForEachShowing();
  ChooseUndo();
  EXPECT_TRUE(Exists("b.txt"));
  EXPECT_FALSE(Exists("a.txt"));
  ChooseUndo();
  EXPECT_TRUE(Exists("a.txt"));
  EXPECT_EQ(reports, (Strings{"1 file was put back under its old name.",
                              "1 file was put back under its old name."}));
  EXPECT_TRUE(EntryGrayed(form.Handle()));
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// A record whose rows cannot be read is reported in plain words before anything happens:
// nothing is renamed, and the record is left as it is.
TEST_F(MainWindowUndoTest, ADamagedRecordIsReportedAndNothingRenamed) {
  Open(MakeFiles({"a.txt", "b.txt"}));
  RunRenames();
  const std::filesystem::path record = OnlyRecord();
  std::string text = test::ReadAll(record);
  text[text.find("b.txt") + 1] = 'X';  // a changed byte in a name
  test::WriteBytes(record, text);

  std::string told;
  TModalSteps steps;
  steps.Then([&] {
    told = ShownBox(steps).Text();
    EXPECT_EQ(ShownBox(steps).Kind(), TMessageKind::Warning);
    PressKey(GetFocus(), VK_RETURN);
  });
  steps.StartForEachShowing();
  ChooseUndo();
  EXPECT_TRUE(told.starts_with("The record of the renaming made on ")) << told;
  EXPECT_TRUE(Contains(told,
                       " cannot be read, so it cannot be undone. Nothing was renamed.\n\n"
                       "None of its 2 rows can be read."))
      << told;
  EXPECT_FALSE(Exists("a.txt") || Exists("b.txt"));
  EXPECT_EQ(test::ReadAll(record), text);
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// A record damaged in part: the question says how many rows cannot be read; after OK the rows
// that can be read go back, and the report names the others as such.
TEST_F(MainWindowUndoTest, ADamagedPartIsToldAndTheRestGoesBack) {
  Strings names;
  for (int i = 0; i < 260; ++i)
    names.push_back(std::string("f").append(std::to_string(1000 + i)).append(".txt"));
  Open(MakeFiles(names));
  RunRenames();
  const std::filesystem::path record = OnlyRecord();
  std::string text = test::ReadAll(record);
  text[text.find("f1000.txt") + 1] = 'X';  // a changed byte in the first block of rows
  test::WriteBytes(record, text);

  const auto [question, report] = UndoAnsweringOk();
  EXPECT_TRUE(Contains(question,
                       "\n\n256 rows of its record cannot be read; their files are left "
                       "as they are."))
      << question;
  EXPECT_TRUE(
      report.starts_with("4 files were put back under their old names.\n\n"
                         "256 files were left alone:\n"
                         "Row 1: this row of the record cannot be read\n"))
      << report;
  EXPECT_TRUE(report.ends_with("\nand 236 more")) << report;
  EXPECT_FALSE(Exists(names[0]));
  for (std::size_t k = 256; k < names.size(); ++k) EXPECT_TRUE(Exists(names[k])) << names[k];
}

// Ctrl+Z starts the undo while the list has the focus; in a field it takes back the typing
// there, as every edit field does, and asks nothing.
TEST_F(MainWindowUndoTest, CtrlZUndoesInTheListAndTypingInAField) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  RunRenames();
  int asked = 0;
  TModalSteps steps;
  steps.Then([&] {
    ++asked;
    SendMessageW(ShownBox(steps).CancelBtn(), BM_CLICK, 0, 0);
  });
  steps.StartForEachShowing();
  SetFocus(form.ListView());
  PressKeyWith(form.ListView(), {VK_CONTROL}, 'Z');
  EXPECT_EQ(asked, 1);

  for (HWND field : {form.EditBase(), form.EditStart()}) {
    SetFocus(field);
    const std::string before = ui::GetText(field);
    TypeChars(field, L"7");
    ASSERT_NE(ui::GetText(field), before);
    PressKeyWith(field, {VK_CONTROL}, 'Z');
    EXPECT_EQ(ui::GetText(field), before);
  }
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Exists("a.txt"));
}

// A run that died part-way (its record has no end) is taken back as far as it went: the
// question counts the files it renamed, and those go back.
TEST_F(MainWindowUndoTest, ARunThatDiedPartWayGoesBack) {
  const Strings paths = MakeFiles({"a.txt", "b.txt", "c.txt", "d.txt"});
  TFileList list;
  list.Options.BaseName = "Renamed";
  for (const std::string& path : paths) list.AddToBatch(path);
  list.EndBatch();
  TRunOptions options;
  options.Record = true;
  options.StopAfterSteps = 2;  // as if the program were killed before its third rename
  EXPECT_THROW(sequora::RunRenames(list, ComposeNames(list), options), TStoppedAtStep);
  ASSERT_FALSE(Exists("a.txt") || Exists("b.txt"));
  Open({});

  const auto [question, report] = UndoAnsweringOk();
  EXPECT_TRUE(Contains(question, "\n\nIt renamed 2 files in ")) << question;
  EXPECT_TRUE(report.starts_with("2 files were put back under their old names.")) << report;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) EXPECT_EQ(Content(name), name);
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

// While another run or undo of ours holds the runs folder, the undo asked for says what is under
// way and takes nothing back; told to try again once the other has ended, it does.
TEST_F(MainWindowUndoTest, WhileAnotherRunIsUnderWayTheUndoSaysSoAndTriesAgain) {
  Open(MakeFiles({"a.txt"}));
  RunRenames();
  ASSERT_FALSE(Exists("a.txt"));
  std::optional<platform::TFolderLock> other(std::in_place, platform::RunsFolder());
  ASSERT_TRUE(other->TryTake());
  other->Describe("the undo of run 3 in C:\\elsewhere, process 1");
  std::vector<std::string> told;
  for (const bool tryAgain : {false, true}) {
    TModalSteps steps;
    steps
        .Then([&] { PressKey(GetFocus(), VK_RETURN); })  // the question: OK
        .Then([&] {
          TMessageForm& box = ShownBox(steps);
          told.push_back(box.Text());
          if (tryAgain) other.reset();  // the other one ends while the box shows
          SendMessageW(tryAgain ? box.OkBtn() : box.CancelBtn(), BM_CLICK, 0, 0);
        });
    if (tryAgain) steps.Then([&] { PressKey(GetFocus(), VK_RETURN); });  // the report
    steps.StartForEachShowing();
    ChooseUndo();
    EXPECT_EQ(Exists("a.txt"), tryAgain);
  }
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0],
            "Another run or undo of Sequora is under way (the undo of run 3 in C:\\elsewhere, "
            "process 1), in another Sequora window or in sequora-cli. Nothing has been renamed."
            "\n\nChoose OK to undo the renaming once it has ended, or Cancel to leave the files "
            "as they are.");
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
}

}  // namespace
}  // namespace sequora::test
