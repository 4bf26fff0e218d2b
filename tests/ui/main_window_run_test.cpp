// The main window's renaming run: its record comes first, and long work keeps the window
// painted while the user's input waits.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "ModalSteps.h"
#include "WindowTestKit.h"
#include "app/MessageForm.h"
#include "base/Utf16.h"
#include "support/Files.h"
#include "core/records/RecordReader.h"
#include "core/records/RunRecords.h"
#include "platform/FolderLock.h"
#include "platform/StateFiles.h"
#include "ui/Controls.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// A run whose record cannot be written renames nothing and says why; with the record, the run
// can be found and taken back.
TEST_F(MainWindowTest, TheRunIsRecordedFirst) {
  const std::string notAFolder = (state_->Path() / "state").string();
  test::WriteBytes(state_->Path() / "state", "a file where the folder should be");
  SetEnvironmentVariableW(L"LOCALAPPDATA", Widen(notAFolder).c_str());
  TMainForm& form = Open(MakeFiles({"a.txt", "b.txt"}));
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  ASSERT_EQ(errorBoxes_.size(), 1u);
  EXPECT_NE(errorBoxes_[0].find("nothing was renamed"), std::string::npos) << errorBoxes_[0];
  EXPECT_TRUE(Exists("a.txt") && Exists("b.txt"));
  EXPECT_EQ(RowCount(form.ListView()), 2);

  SetEnvironmentVariableW(L"LOCALAPPDATA", state_->Path().wstring().c_str());
  errorBoxes_.clear();
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_TRUE(errorBoxes_.empty());
  EXPECT_TRUE(Exists("01EditBase.txt"));
  const auto records = RecordFiles(platform::RunsFolder());
  ASSERT_EQ(records.size(), 1u);
  const TRecordedRun record = ReadRecordedRun(records[0].Path);
  EXPECT_TRUE(record.Ended);
  EXPECT_EQ(record.Rows.size(), 2u);
}

// While another run or undo of ours holds the runs folder, OK renames nothing and says what is
// under way, without waiting (the window has no thread to wait on); told to try again once the
// other has ended, it renames.
TEST_F(MainWindowTest, WhileAnotherRunIsUnderWayOkSaysSoAndTriesAgain) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  std::optional<platform::TFolderLock> other(std::in_place, platform::RunsFolder());
  ASSERT_TRUE(other->TryTake());
  other->Describe("run 9 in C:\\elsewhere, process 1");
  std::string asked;
  TModalSteps steps;
  steps.Then([&] {
    auto& box = dynamic_cast<TMessageForm&>(*steps.Shown());
    asked = box.Text();
    SendMessageW(box.CancelBtn(), BM_CLICK, 0, 0);
  });
  steps.StartForEachShowing();
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_EQ(asked,
            "Another run or undo of Sequora is under way (run 9 in C:\\elsewhere, process 1), in "
            "another Sequora window or in sequora-cli. Nothing has been renamed.\n\nChoose OK to "
            "rename the files once it has ended, or Cancel to leave the files as they are.");
  EXPECT_TRUE(Exists("a.txt"));
  EXPECT_TRUE(RecordFiles(platform::RunsFolder()).empty());

  TModalSteps again;
  again.Then([&] {
    other.reset();  // the other one ends while the box shows
    SendMessageW(dynamic_cast<TMessageForm&>(*again.Shown()).OkBtn(), BM_CLICK, 0, 0);
  });
  again.StartForEachShowing();
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_TRUE(errorBoxes_.empty()) << errorBoxes_[0];
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_EQ(RecordFiles(platform::RunsFolder()).size(), 1u);
}

// What happens during a long run: a message that waits is handled (the window answers and
// paints), the status bar says how far the run is, and a click on Cancel waits for nobody.
TEST_F(MainWindowTest, ALongRunKeepsTheWindowAnsweringAndIgnoresInput) {
  Strings names;
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    names.push_back(name);
  }
  TMainForm& form = Open(MakeFiles(names));
  int rowsWhenHandled = -1;
  std::string statusWhenHandled;
  const TWatcher watcher([&] {
    rowsWhenHandled = RowCount(form.ListView());
    statusWhenHandled = PanelText(form.StatusBar(), 1);
  });
  watcher.Post();
  // A click on Cancel, waiting in the queue when the run starts.
  PostMessageW(form.CancelBtn(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(form.CancelBtn(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  bool quit = false;
  PumpPending(&quit);

  EXPECT_EQ(rowsWhenHandled, 600);  // handled while the rows were still there: during the run
  EXPECT_EQ(statusWhenHandled.rfind("Renaming ", 0), 0u) << statusWhenHandled;
  EXPECT_FALSE(quit);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_TRUE(errorBoxes_.empty());
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "");
}

// OK gives every row the name the list shows for it, rows that were never on screen included:
// numbering runs over the sorted old names of both folders, with the total and the automatic
// width of the whole list.
TEST_F(MainWindowTest, OkRenamesEveryRowToTheNameItShows) {
  Strings names;
  for (int i = 39; i >= 0; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s/f%02d.txt", i % 2 ? "two" : "one", i);
    names.push_back(name);
  }
  TMainForm& form = Open(MakeFiles(names));
  ui::SetText(form.EditStart(), "95");
  ui::SetText(form.EditZero(), "0");
  ui::SetText(form.EditBase(), "");
  ui::SetText(form.EditOfT(), " of ");
  ui::SetText(form.EditSeperator(), "-");
  PumpPending();
  ASSERT_EQ(ui::GetText(form.EditOf()), "40");
  Strings expected;
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d of 134-f%02d.txt", 95 + i, i);
    expected.push_back(name);
  }
  EXPECT_EQ(Column(form.ListView(), 1), expected);

  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_TRUE(errorBoxes_.empty());
  EXPECT_EQ(RowCount(form.ListView()), 0);
  for (int i = 0; i < 40; ++i) {
    const std::string folder = i % 2 ? "two/" : "one/";
    EXPECT_TRUE(Exists(folder + expected[i])) << folder + expected[i];
  }
  for (const std::string& name : names) EXPECT_FALSE(Exists(name)) << name;
}

}  // namespace
}  // namespace sequora::test
