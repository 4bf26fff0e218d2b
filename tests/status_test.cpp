// Tests of the access check, the status texts and the row highlight.
#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/RunSupport.h"
#include "support/TempDir.h"
#include "core/run/RenameRun.h"
#include "core/list/Status.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sequora::test {
namespace {

// Builds file lists from present, missing and unreadable paths and checks the status derived from
// them: the count and problem texts, the OK flag, the row highlight and the access code. The first
// test makes a folder and list for each case, while the others use a fixture that is built anew
// for each test. Rows are added first, the disk is then changed where a case needs it, and the
// status is asked for last.
TEST(ComputeStatus, CountPanelAndOkButtonFollowTheRows) {
  TempDir dir;
  struct Case {
    std::size_t rows;
    const char* panel0;
  } cases[] = {{0, "no objects entered"},
               {1, "1 object entered"},
               {2, "2 objects entered"},
               {1000, "1000 objects entered"}};
  for (const Case& c : cases) {
    TFileList list;
    std::vector<std::string> paths;
    // The names f0, f1 and so on are never written to disk, so the count has to come from the rows
    // and not from files that exist.
    for (std::size_t i = 0; i < c.rows; ++i) {
      std::string name = "f";
      name += std::to_string(i);
      paths.push_back(dir / name);
    }
    AddFiles(list, paths);
    const TStatusView view = ComputeStatus(list, std::nullopt);
    EXPECT_EQ(view.OkEnabled, c.rows > 0);
    EXPECT_EQ(view.Panel0, c.panel0);
    EXPECT_EQ(view.Panel1, "") << "nothing selected, even with missing files";
  }
}

class StatusTest : public ::testing::Test {
 protected:
  // Looks a row up by name so that tests need not rely on list order. ADD_FAILURE only records the
  // failure, so 0 is returned to let the caller go on.
  std::size_t IndexOf(const std::string& oldName) const {
    for (std::size_t i = 0; i < list_.Count(); ++i) {
      if (list_.Row(i).OldName == oldName) return i;
    }
    ADD_FAILURE() << oldName << " not listed";
    return 0;
  }
  std::string Panel1For(const std::string& oldName) const {
    return ComputeStatus(list_, IndexOf(oldName)).Panel1;
  }

  TempDir dir_;
  TFileList list_;
};

TEST_F(StatusTest, ReadableFilesAndFoldersShowNoProblem) {
  fs::create_directory(dir_.Path() / "folder");
  AddFiles(list_, {dir_.Write("empty.txt"), dir_.Write("full.txt", "data"), dir_ / "folder"});
  for (const char* name : {"empty.txt", "full.txt", "folder"}) {
    EXPECT_EQ(CheckAccess(list_, IndexOf(name)), 0) << name;
    EXPECT_EQ(Panel1For(name), "") << name;
    EXPECT_FALSE(RowHighlighted(list_, IndexOf(name))) << name;
  }
}

TEST_F(StatusTest, FileRemovedAfterItsAddIsNotFound) {
  const std::string path = dir_.Write("later.txt");
  AddFile(list_, path);
  // Removing the file after its add shows that the check looks at the disk when asked and keeps no
  // result from the add.
  fs::remove(FsPath(path));
  EXPECT_EQ(CheckAccess(list_, 0), 2);
  EXPECT_EQ(Panel1For("later.txt"), "File not found");
  EXPECT_TRUE(RowHighlighted(list_, 0));
}

TEST_F(StatusTest, UnreadableFileIsAccessDenied) {
  const std::string path = dir_.Write("secret.txt", "s");
  AddFile(list_, path);
#ifdef _WIN32
  // Share mode 0 refuses every other open while this handle lives, which makes the file unreadable
  // without touching its permissions.
  const HANDLE held = CreateFileW(FsPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
  if (geteuid() == 0) GTEST_SKIP() << "running as root: every file can be read";
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
#endif
  // All three results are taken while the file is still held; after CloseHandle it could be read
  // again.
  const std::int32_t code = CheckAccess(list_, 0);
  const std::string panel1 = Panel1For("secret.txt");
  const bool highlighted = RowHighlighted(list_, 0);
#ifdef _WIN32
  CloseHandle(held);
#endif
  EXPECT_EQ(code, 103);
  EXPECT_EQ(panel1, "File access denied");
  EXPECT_TRUE(highlighted);
}

TEST_F(StatusTest, FirstSelectedRowDecidesPanel1) {
  AddFiles(list_, {dir_.Write("a.txt"), dir_ / "b-missing.txt"});
  EXPECT_EQ(ComputeStatus(list_, 0).Panel1, "");
  EXPECT_EQ(ComputeStatus(list_, 1).Panel1, "File not found");
}

TEST_F(StatusTest, FailedRenamesStayHighlightedAndAreCounted) {
  AddFiles(list_, {dir_.Write("1.txt"), dir_.Write("2.txt"), dir_.Write("x.txt")});
  // These two files are written after the add, so they are not rows of the list but hold the names
  // that rows 1 and 2 are to get.
  dir_.Write("5.txt");
  dir_.Write("6.txt");
  list_.Options = TNamingOptions{"5", "0", "1", "", "", "   ", true, TSpacesState::Checked};
  list_.KeepFailedRows(
      test::RunComposed(list_));  // 1.txt -> 5.txt and 2.txt -> 6.txt fail; x.txt -> 7.txt
  ASSERT_EQ(list_.Count(), 2u);

  const TStatusView nothingSelected = ComputeStatus(list_, std::nullopt);
  EXPECT_EQ(nothingSelected.Panel0, "2 objects entered");
  // With no row selected the panel sums up the failures; with one selected, as below, it gives
  // that row's own problem.
  EXPECT_EQ(nothingSelected.Panel1, "2 objects could not be renamed");

  const TStatusView selected = ComputeStatus(list_, 0);
  EXPECT_EQ(selected.Panel1, list_.Row(0).Problem);
  EXPECT_FALSE(selected.Panel1.empty());
  EXPECT_TRUE(RowHighlighted(list_, 0));
  EXPECT_TRUE(RowHighlighted(list_, 1));
}

TEST_F(StatusTest, PlanProblemNamesInvalidNamesBeforeAccess) {
  AddFiles(list_, {dir_.Write("a.txt"), dir_ / "gone.txt"});
  EXPECT_EQ(PlanProblem(list_, 0, "1.txt"), "");
  // A row may keep its own name: the file that already holds a.txt is the row itself, so this is
  // no clash.
  EXPECT_EQ(PlanProblem(list_, 0, "a.txt"), "");
  // Row 0 can be read, so this problem can come only from the slash in the new name.
  EXPECT_EQ(PlanProblem(list_, 0, "x/1.txt"), "Invalid filename");
  EXPECT_EQ(PlanProblem(list_, 1, "1.txt"), "File not found");
}

}  // namespace
}  // namespace sequora::test
