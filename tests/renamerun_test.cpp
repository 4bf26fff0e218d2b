// Tests of the renaming run on real files: order, no replacing, reported failures, safe names.
#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/RunSupport.h"
#include "support/TempDir.h"
#include "core/records/RecordReader.h"
#include "core/run/RenameRun.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sequora::test {
namespace {

class RenameRunTest : public ::testing::Test {
 protected:
  // Numbers only: "1.txt", "2.txt", ...
  void NumbersOnly(std::string start) {
    list_.Options.StartAt = std::move(start);
    list_.Options.Count = std::string("0");
    list_.Options.ZeroPad = std::string("1");
    list_.Options.BaseName = std::string("   ");
  }
  bool Exists(const std::string& name) const { return fs::exists(dir_.Path() / FsPath(name)); }
  std::string Content(const std::string& name) const { return ReadAll(dir_.Path() / FsPath(name)); }

  TempDir dir_;
  TFileList list_;
};

TEST_F(RenameRunTest, RenamesEveryRowInListOrderAndEmptiesTheList) {
  AddFiles(list_, {dir_.Write("c.txt", "C"), dir_.Write("a.txt", "A"), dir_.Write("b.txt", "B")});
  NumbersOnly("1");
  const auto outcomes = test::RunComposed(list_);
  ASSERT_EQ(outcomes.size(), 3u);
  for (const auto& outcome : outcomes)
    EXPECT_EQ(outcome.Result, TRenameResult::Renamed) << outcome.Error;
  EXPECT_EQ(outcomes[0].OldName, "a.txt");
  EXPECT_EQ(Content("1.txt"), "A");
  EXPECT_EQ(Content("2.txt"), "B");
  EXPECT_EQ(Content("3.txt"), "C");
  EXPECT_FALSE(Exists("a.txt"));
  // The run reports; the list changes only when it is given the outcomes.
  ASSERT_EQ(list_.Count(), 3u);
  EXPECT_EQ(list_.Row(0).OldName, "a.txt");
  list_.KeepFailedRows(outcomes);
  EXPECT_EQ(list_.Count(), 0u);
  EXPECT_EQ(list_.Options.StartAt, "1");
}

TEST_F(RenameRunTest, ExistingTargetIsNeverReplacedAndTheFailureStays) {
  AddFiles(list_, {dir_.Write("1.txt", "one"), dir_.Write("2.txt", "two")});
  NumbersOnly("2");  // 1.txt -> 2.txt (still there), then 2.txt -> 3.txt
  const auto outcomes = test::RunComposed(list_);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].Result, TRenameResult::Failed);
  EXPECT_FALSE(outcomes[0].Error.empty());
  EXPECT_EQ(outcomes[1].Result, TRenameResult::Renamed);
  EXPECT_EQ(Content("1.txt"), "one");
  EXPECT_EQ(Content("3.txt"), "two");
  EXPECT_FALSE(Exists("2.txt"));

  list_.KeepFailedRows(outcomes);
  ASSERT_EQ(list_.Count(), 1u);
  EXPECT_EQ(list_.Row(0).OldName, "1.txt");
  EXPECT_EQ(list_.Row(0).Problem, outcomes[0].Error);
  EXPECT_EQ(list_.ProblemCount(), 1u);
}

TEST_F(RenameRunTest, FolderRowIsRenamedLikeAFile) {
  fs::create_directory(dir_.Path() / "album");
  dir_.Write("album/inside.jpg", "x");
  AddFile(list_, dir_ / "album");
  NumbersOnly("7");
  EXPECT_EQ(test::RunComposed(list_).at(0).Result, TRenameResult::Renamed);
  EXPECT_EQ(Content("7/inside.jpg"), "x");
}

TEST_F(RenameRunTest, DeletedSourceIsReportedNotDropped) {
  const std::string gone = dir_.Write("gone.txt");
  AddFile(list_, gone);
  fs::remove(FsPath(gone));
  NumbersOnly("1");
  const auto outcomes = test::RunComposed(list_);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Failed);
  EXPECT_FALSE(outcomes.at(0).Error.empty());
  list_.KeepFailedRows(outcomes);
  EXPECT_EQ(list_.Count(), 1u);
  EXPECT_FALSE(Exists("1"));
}

TEST_F(RenameRunTest, UnchangedNameCallsNothingAndCaseOnlyChangeRenames) {
  AddFiles(list_, {dir_.Write("1.JPG", "photo"), dir_.Write("2", "plain")});
  NumbersOnly("1");  // 1.JPG -> 1.jpg (lower-cased extension), 2 -> 2
  const auto outcomes = test::RunComposed(list_);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].Result, TRenameResult::Renamed) << outcomes[0].Error;
  EXPECT_EQ(outcomes[1].Result, TRenameResult::Unchanged);
  list_.KeepFailedRows(outcomes);
  EXPECT_EQ(list_.Count(), 0u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.Path())) {
    names.push_back(test::Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.jpg", "2"}));
}

// Two rows for one file (its folder written two ways): the first renames it away, so the second,
// whose new name is its old one, no longer has a file to leave unchanged.
TEST_F(RenameRunTest, UnchangedRowWhoseFileAnEarlierRowMovedAwayFails) {
  AddFiles(list_, {dir_.Write("2Q", "q"), test::Utf8(dir_.Path() / "." / "2Q")});
  list_.Options = TNamingOptions{"1", "0", "1", "", "", "Q", true, TSpacesState::Checked};
  ASSERT_EQ(ComposeAllNames(list_), (std::vector<std::string>{"1Q", "2Q"}));
  const auto outcomes = test::RunComposed(list_);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].Result, TRenameResult::Renamed) << outcomes[0].Error;
  EXPECT_EQ(outcomes[1].Result, TRenameResult::Failed);
  EXPECT_EQ(outcomes[1].Error, "File not found");
  EXPECT_EQ(Content("1Q"), "q");
  EXPECT_FALSE(Exists("2Q"));
}

// Rows whose files were deleted after the plan, and whose old names earlier rows of the run then
// gave to other files: none of them moves a file it was never made from.
TEST_F(RenameRunTest, RowsWhoseNamesTheRunFilledFailAsNotFound) {
  std::vector<std::string> paths;
  for (const char* name :
       {"_0.txt", "_1.txt", "_2.txt", "_3.txt", "_4.txt", "_5.txt", "2.txt", "4.txt", "6.txt"}) {
    paths.push_back(dir_.Write(name, name));
  }
  AddFiles(list_, paths);
  NumbersOnly("1");
  ASSERT_EQ(ComposeAllNames(list_),
            (std::vector<std::string>{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt", "7.txt",
                                      "8.txt", "9.txt"}));
  ASSERT_EQ(list_.Row(6).OldName, "2.txt");
  for (const char* name : {"2.txt", "4.txt", "6.txt"}) fs::remove(dir_.Path() / name);
  const auto outcomes = test::RunComposed(list_);
  ASSERT_EQ(outcomes.size(), 9u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(outcomes[i].Result, TRenameResult::Renamed) << i << ": " << outcomes[i].Error;
  }
  for (std::size_t i = 6; i < 9; ++i) {
    EXPECT_EQ(outcomes[i].Result, TRenameResult::Failed) << i;
    EXPECT_EQ(outcomes[i].Error, "File not found") << i;
  }
  EXPECT_EQ(Content("2.txt"), "_1.txt");
  EXPECT_EQ(Content("4.txt"), "_3.txt");
  EXPECT_EQ(Content("6.txt"), "_5.txt");
  for (const char* name : {"7.txt", "8.txt", "9.txt"}) EXPECT_FALSE(Exists(name)) << name;
}

// A row whose name stays is unchanged only while its file is there.
TEST_F(RenameRunTest, UnchangedRowWithoutItsFileFails) {
  const std::string gone = dir_.Write("1", "x");
  AddFile(list_, gone);
  NumbersOnly("1");
  fs::remove(FsPath(gone));
  const auto outcomes = test::RunComposed(list_);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Failed);
  EXPECT_EQ(outcomes.at(0).Error, "File not found");
}

TEST_F(RenameRunTest, NameThatWouldLeaveTheFolderFailsAsInvalid) {
  fs::create_directory(dir_.Path() / "1");
  AddFile(list_, dir_.Write("a.txt", "A"));
  list_.Options.OfText = "/";
  list_.Options.Count = "1";
  list_.Options.BaseName = "   ";
  const auto outcomes = test::RunComposed(list_);  // "1/1.txt" would move it into the subfolder
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Failed);
  EXPECT_EQ(outcomes.at(0).Error, "Invalid filename");
  EXPECT_EQ(Content("a.txt"), "A");
  EXPECT_TRUE(fs::is_empty(dir_.Path() / "1"));
}

TEST_F(RenameRunTest, RowWithoutOldNameIsNeverRenamed) {
  fs::create_directory(dir_.Path() / "box");
  AddFile(list_, test::Utf8(dir_.Path() / "box" / ""));
  const auto outcomes = test::RunComposed(list_);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Failed);
  EXPECT_EQ(outcomes.at(0).Error, "Invalid filename");
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "box"));
}

TEST_F(RenameRunTest, BareNameIsRenamedInTheWorkingFolder) {
  dir_.Write("bare.txt", "b");
  const auto previous = fs::current_path();
  fs::current_path(dir_.Path());
  AddFile(list_, "bare.txt");
  NumbersOnly("5");
  const auto outcomes = test::RunComposed(list_);
  fs::current_path(previous);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Renamed) << outcomes.at(0).Error;
  EXPECT_EQ(Content("5.txt"), "b");
}

TEST_F(RenameRunTest, LongSourcePathIsRenamed) {
  fs::path deep = dir_.Path();
  while (deep.native().size() < 300) deep /= std::string(40, 'd');
#ifdef _WIN32
  // The test's own setup needs the long form too; the program must not.
  const fs::path access = L"\\\\?\\" + deep.wstring();
#else
  const fs::path access = deep;
#endif
  fs::create_directories(access);
  test::WriteBytes(access / "long.txt", "deep");
  AddFile(list_, test::Utf8(deep / "long.txt"));
  NumbersOnly("1");
  const auto outcomes = test::RunComposed(list_);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Renamed) << outcomes.at(0).Error;
  EXPECT_EQ(ReadAll(access / "1.txt"), "deep");
  EXPECT_FALSE(fs::exists(access / "long.txt"));
}

#ifdef _WIN32
TEST_F(RenameRunTest, DriveRelativeRowIsRenamedThroughItsDrivePath) {
  dir_.Write("rel.txt", "r");
  const std::wstring folder = dir_.Path().wstring();
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  const std::string drive = test::Utf8(dir_.Path().root_name());  // "C:"
  AddFile(list_, drive + "rel.txt");
  ASSERT_EQ(list_.Row(0).Folder, drive);
  NumbersOnly("4");
  const auto outcomes = test::RunComposed(list_);
  SetCurrentDirectoryW(L"C:\\");
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Renamed) << outcomes.at(0).Error;
  EXPECT_EQ(Content("4.txt"), "r");
}

TEST_F(RenameRunTest, FileHeldOpenWithoutSharingIsNotRenamed) {
  const std::string path = dir_.Write("held.txt", "h");
  AddFile(list_, path);
  const HANDLE held = CreateFileW(FsPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  NumbersOnly("1");
  const auto outcomes = test::RunComposed(list_);
  CloseHandle(held);
  EXPECT_EQ(outcomes.at(0).Result, TRenameResult::Failed);
  EXPECT_EQ(Content("held.txt"), "h");
}
#endif

// Renumbering a set in place: the safe order frees every name before it is taken; a name held
// by a file outside the set still fails its row, and nothing is ever replaced.
TEST_F(RenameRunTest, SafeOrderRenumbersInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> files;    // each holds its own name
    std::vector<std::string> outside;  // files that are not listed
    const char* start;
    std::vector<std::string> after;  // "name=content" afterwards
    std::vector<TRenameResult> results;
  };
  using R = TRenameResult;
  const Case cases[] = {
      {"a chain: 1, 2 -> 2, 3", {"1", "2"}, {}, "2", {"2=1", "3=2"}, {R::Renamed, R::Renamed}},
      {"a longer chain",
       {"1", "2", "3"},
       {},
       "2",
       {"2=1", "3=2", "4=3"},
       {R::Renamed, R::Renamed, R::Renamed}},
      {"a chain that meets a file outside the set",
       {"1", "2"},
       {"3"},
       "2",
       {"1=1", "2=2", "3=3"},
       {R::Failed, R::Failed}},
      {"a temporary name that exists",
       {"1", "2"},
       {".sequora-0.tmp"},
       "2",
       {"2=1", "3=2", ".sequora-0.tmp=.sequora-0.tmp"},
       {R::Renamed, R::Renamed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    list_ = TFileList();
    std::vector<std::string> paths;
    for (const std::string& name : c.files) paths.push_back(dir_.Write(name, name));
    for (const std::string& name : c.outside) dir_.Write(name, name);
    AddFiles(list_, paths);
    NumbersOnly(c.start);
    TRunOptions options;
    options.Order = TRunOrder::Safe;
    const auto outcomes = test::RunComposed(list_, options);
    ASSERT_EQ(outcomes.size(), c.results.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i)
      EXPECT_EQ(outcomes.Result(i), c.results[i]) << i;
    for (const std::string& expected : c.after) {
      const std::string name = expected.substr(0, expected.find('='));
      EXPECT_EQ(Content(name), expected.substr(expected.find('=') + 1)) << name;
    }
  }
}

// One folder given by three texts is one folder: the safe order still frees every name first.
TEST_F(RenameRunTest, SafeOrderKnowsAFolderByWhatItIsNotByItsText) {
  dir_.Write("1", "1");
  dir_.Write("2", "2");
  dir_.Write("3", "3");
  const test::ScopedWorkingFolder inside(dir_.Path());
  AddFiles(list_, {dir_ / "1", test::Utf8(dir_.Path() / "." / "2"), "3"});
  ASSERT_EQ(list_.FolderCount(), 3u);
  NumbersOnly("2");
  TRunOptions options;
  options.Order = TRunOrder::Safe;
  const auto outcomes = test::RunComposed(list_, options);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes.Result(i), TRenameResult::Renamed) << i << ": " << outcomes[i].Error;
  }
  EXPECT_EQ(Content("2"), "1");
  EXPECT_EQ(Content("3"), "2");
  EXPECT_EQ(Content("4"), "3");
}

// A file put in the place of the listed one between the plan and the run (the listed one moved
// away, a new one under its name) is not renamed: the run renames only the file it listed.
TEST_F(RenameRunTest, AFileSwappedAfterThePlanIsNotRenamed) {
  for (const TRunOrder order : {TRunOrder::List, TRunOrder::Safe}) {
    SCOPED_TRACE(order == TRunOrder::List ? "list order" : "safe order");
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    list_ = TFileList();
    AddFiles(list_, {dir_.Write("a.txt", "listed")});
    NumbersOnly("1");
    fs::rename(dir_.Path() / "a.txt", dir_.Path() / "original.txt");
    dir_.Write("a.txt", "EVIL");
    TRunOptions options;
    options.Order = order;
    const auto outcomes = test::RunComposed(list_, options);
    EXPECT_EQ(outcomes[0].Result, TRenameResult::Failed);
    EXPECT_EQ(outcomes[0].Error, "File changed since it was listed");
    EXPECT_EQ(Content("a.txt"), "EVIL");
    EXPECT_EQ(Content("original.txt"), "listed");
    EXPECT_FALSE(Exists("1.txt"));
  }
}

// Cycles need a name that no file holds: a <-> b, and a -> b -> c -> a.
TEST_F(RenameRunTest, SafeOrderTurnsCyclesThroughATemporaryName) {
  for (std::size_t length : {2u, 3u}) {
    SCOPED_TRACE(length);
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    list_ = TFileList();
    // Files 1..length renamed to 2..length, then 1: the names "N.txt" composed with a base of
    // blanks and Start at 2 make 1 -> 2, 2 -> 3, ..., and the last row's new name is taken
    // back to 1 by hand below.
    std::vector<std::string> paths;
    for (std::size_t k = 1; k <= length; ++k)
      paths.push_back(dir_.Write(std::to_string(k), std::to_string(k)));
    AddFiles(list_, paths);
    NumbersOnly("2");
    TNewNames names;
    for (std::size_t k = 0; k < length; ++k) {
      names.Text() += std::to_string(k + 1 == length ? 1 : k + 2);
      names.EndName();
    }
    TRunOptions options;
    options.Order = TRunOrder::Safe;
    const auto outcomes = test::RunTo(list_, std::move(names), options);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      EXPECT_EQ(outcomes.Result(i), TRenameResult::Renamed) << i << ": " << outcomes[i].Error;
    }
    for (std::size_t k = 1; k <= length; ++k) {
      const std::size_t from = k == 1 ? length : k - 1;
      EXPECT_EQ(Content(std::to_string(k)), std::to_string(from));
    }
    EXPECT_EQ(test::EntriesOf(dir_.Path()).size(), length);  // no temporary name left behind
  }
}

// A stop asked for (an interrupt) ends the run between two steps, wherever it is asked, but
// never while a file waits under a temporary name: each row is renamed, or still under its old
// name as Unchanged with the reason NotTried.
TEST_F(RenameRunTest, AStopAskedForEndsTheRunBetweenStepsNeverOnATemporaryName) {
  // A cycle 1 -> 2 -> 3 -> 1 (through a temporary name) and a chain a -> b -> c.
  const std::vector<std::pair<std::string, std::string>> renames = {
      {"1", "2"}, {"2", "3"}, {"3", "1"}, {"a", "b"}, {"b", "c"}};
  for (std::size_t asked = 0; asked <= 8; ++asked) {
    SCOPED_TRACE(asked);
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    list_ = TFileList();
    std::vector<std::string> paths;
    for (const auto& [from, to] : renames) paths.push_back(dir_.Write(from, from));
    AddFiles(list_, paths);
    TNewNames names;
    for (std::size_t i = 0; i < list_.Count(); ++i) {
      for (const auto& [from, to] : renames) {
        if (from == list_.OldName(i)) names.Text() += to;
      }
      names.EndName();
    }
    TRunOptions options;
    options.Order = TRunOrder::Safe;
    std::size_t questions = 0;
    options.Stop = [&] { return ++questions > asked; };
    const auto outcomes = test::RunTo(list_, std::move(names), options);
    bool notTried = false;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const std::string from(list_.OldName(i));
      const std::string to(outcomes.Run().NewName(i));
      if (outcomes.Result(i) == TRenameResult::Renamed) {
        EXPECT_EQ(Content(to), from);
      } else {
        ASSERT_EQ(outcomes.Result(i), TRenameResult::Unchanged)
            << from << ": " << outcomes[i].Error;
        EXPECT_EQ(outcomes.Run().Error(i).Kind, TRowErrorKind::NotTried) << from;
        notTried = true;
      }
    }
    EXPECT_EQ(outcomes.Run().Stopped(), notTried);
    // Every file is under one of the set's names, none under a temporary one.
    EXPECT_EQ(test::EntriesOf(dir_.Path()).size(), renames.size());
    for (const auto& entry : test::EntriesOf(dir_.Path())) {
      EXPECT_EQ(test::Utf8(entry.Name).size(), 1u) << entry.Name;
    }
  }
}

// The record is on the disk before the first rename; one that cannot be written stops the run
// before anything is renamed.
TEST_F(RenameRunTest, TheRecordComesFirst) {
  const std::vector<std::string> paths = {dir_.Write("a.txt", "A"), dir_.Write("b.txt", "B")};
  AddFiles(list_, paths);
  NumbersOnly("1");
  TempDir state;
  const std::string notAFolder = state.Write("runs", "a file where the folder should be");
  TRunOptions options;
  options.Record = true;
  options.RecordFolder = notAFolder;
  EXPECT_THROW(test::RunComposed(list_, options), TRecordError);
  EXPECT_TRUE(Exists("a.txt") && Exists("b.txt"));

  options.RecordFolder = state.MakeDir("records");
  std::vector<std::size_t> progress;
  options.Progress = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 2u);
    progress.push_back(done);
  };
  const auto outcomes = test::RunComposed(list_, options);
  EXPECT_EQ(outcomes.CountOf(TRenameResult::Renamed), 2u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 2u);
  const TRecordedRun record = ReadRecordedRun(outcomes.Run().RecordPath());
  EXPECT_TRUE(record.Ended);
  ASSERT_EQ(record.Rows.size(), 2u);
  EXPECT_EQ(record.OldName(record.Rows[0]), "a.txt");
  EXPECT_EQ(record.NewName(record.Rows[0]), "1.txt");
  EXPECT_EQ(record.Rows[0].File, list_.Identity(0));
  EXPECT_EQ(record.Rows[0].Size, 1);
  EXPECT_EQ(record.Counts.Renamed, 2u);
  EXPECT_EQ(record.DamagedRows, 0u);
  EXPECT_TRUE(outcomes.Run().RecordEndError().empty());
}

TEST(IsValidNewName, RefusesNamesThePlatformWouldMoveOrChange) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"1 - Holiday.jpg", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {std::string("a\0b", 3), false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
#ifdef _WIN32
      {"a\\b", false},
      {"a:b", false},
      {"a?b", false},
      {"a*b", false},
      {"a|b", false},
      {"a<b", false},
      {"a>b", false},
      {"a\"b", false},
      {"a\tb", false},
      {"trailing.", false},
      {"trailing ", false},
      {"CON", false},
      {"con.txt", false},
      {"Nul .txt", false},
      {"COM1", false},
      {"lpt9.log", false},
      {"COM10", true},
      {"CONSOLE", true},
      {"xCON", true},
      // 128 characters outside the basic plane are 256 UTF-16 units.
      {[] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\xF0\x9F\x98\x80";
         return s;
       }(),
       false},
      {[] {
         std::string s;
         for (int i = 0; i < 255; ++i) s += "\xC3\xA9";
         return s;
       }(),
       true},
#else
      {"a\\b", true},
      {"a:b", true},
      {"CON", true},
      {"trailing.", true},
      {[] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\xC3\xA9";
         return s;
       }(),
       false},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidNewName(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace sequora::test
