// Tests of how an undo finds a recorded run's folders and files again: each folder rule's idea
// of "the same folder", folders that cannot be trusted, a folder the run itself renamed, and
// the order in which a row's names are looked at.
#include <gtest/gtest.h>

#include <string>

#include "core/undo/UndoFolders.h"
#include "platform/FileNames.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

using platform::TFileIdentity;
using platform::TIdentityRule;

TEST(SameFolderOnAnyDeviceTest, EachRuleLooksAtWhatSurvivesOnItsFileSystem) {
  struct Case {
    const char* name;
    TIdentityRule rule;
    TFileIdentity recorded, found;
    bool same;
  };
  const Case cases[] = {
      {"another device, same inode and birth",
       TIdentityRule::InodeBirth,
       {1, 7, 50},
       {9, 7, 50},
       true},
      {"a reused inode", TIdentityRule::InodeBirth, {1, 7, 50}, {1, 7, 51}, false},
      {"a birth known on one side only", TIdentityRule::InodeBirth, {1, 7, 0}, {1, 7, 51}, true},
      {"another inode", TIdentityRule::InodeBirth, {1, 7, 50}, {1, 8, 50}, false},
      {"inode rule, birth changed", TIdentityRule::InodeSizeTime, {1, 7, 50}, {1, 7, 51}, true},
      {"inode rule, another inode", TIdentityRule::InodeSizeTime, {1, 7, 50}, {1, 8, 50}, false},
      {"inodes made up by name", TIdentityRule::SizeTime, {1, 7, 50}, {1, 8, 50}, true},
      {"time rule, another birth", TIdentityRule::SizeTime, {1, 7, 50}, {1, 7, 51}, false},
      {"size rule tells no folder apart", TIdentityRule::Size, {1, 7, 50}, {2, 8, 51}, true},
  };
  for (const Case& c : cases) {
    const TRecordedFolder recorded{"/x", c.recorded, c.rule};
    EXPECT_EQ(SameFolderOnAnyDevice(recorded, c.found), c.same) << c.name;
  }
}

// A run's record made by hand: folders and rows with their names, as the reader gives them.
class UndoFoldersTest : public ::testing::Test {
 protected:
  // The folder as the run would have recorded it, now.
  std::uint32_t AddFolder(const std::string& path) {
    const platform::TPinnedFolder pin(path);
    EXPECT_TRUE(pin.IsOpen()) << path;
    run_.Folders.push_back({path, pin.Identity(), pin.Traits().Rule});
    return static_cast<std::uint32_t>(run_.Folders.size() - 1);
  }
  // A row of `folder` that renamed `file` (named `holds` now) from `oldName` to `newName`.
  std::size_t AddRow(std::uint32_t folder, const std::string& oldName, const std::string& newName,
                     const std::string& holds, const std::string& temporary = {}) {
    const platform::TPinnedFolder pin(run_.Folders[folder].Path);
    const auto found = pin.Identify(holds);
    EXPECT_TRUE(found.has_value()) << holds;
    TRecordedRow row;
    row.Index = static_cast<std::uint32_t>(run_.Rows.size());
    row.Folder = folder;
    row.NamesAt = static_cast<std::uint32_t>(run_.Names.size());
    row.OldSize = static_cast<std::uint16_t>(oldName.size());
    row.NewSize = static_cast<std::uint16_t>(newName.size());
    row.TempSize = static_cast<std::uint16_t>(temporary.size());
    run_.Names += oldName + newName + temporary;
    if (found) {
      row.File = found->Identity;
      row.HasSize = !found->IsFolder;
      row.Size = found->Size;
      row.Written = found->Written;
    }
    run_.Rows.push_back(row);
    return run_.Rows.size() - 1;
  }

  TempDir dir_;
  TRecordedRun run_;
};

TEST_F(UndoFoldersTest, AFolderStillAtItsPathIsFoundThere) {
  const std::uint32_t folder = AddFolder(dir_.MakeDir("photos"));
  TUndoFolders folders(run_);
  const auto& found = folders.Folder(folder);
  ASSERT_TRUE(found.Pin.has_value());
  EXPECT_EQ(found.Level, 0);
  EXPECT_EQ(found.DeviceNow, run_.Folders[folder].Identity.Device);
}

TEST_F(UndoFoldersTest, FoldersThatCannotBeToldApartAreNotFound) {
  const std::string path = dir_.MakeDir("photos");
  const std::string relative = "photos";
  struct Case {
    const char* name;
    std::string path;
    bool knownIdentity;
  };
  const Case cases[] = {
      {"a recorded folder without its identity", path, false},
      {"a relative path, which would mean a folder in every working folder", relative, true},
  };
  const ScopedWorkingFolder inside(dir_.Path());  // where the relative path would lead
  for (const Case& c : cases) {
    run_.Folders.clear();
    const std::uint32_t folder = AddFolder(path);
    run_.Folders[folder].Path = c.path;
    if (!c.knownIdentity) run_.Folders[folder].Identity = {};
    TUndoFolders folders(run_);
    EXPECT_FALSE(folders.Folder(folder).Pin.has_value()) << c.name;
  }
}

TEST_F(UndoFoldersTest, AnotherFolderPutAtThePathIsNotTheRecordedOne) {
  const std::string path = dir_.MakeDir("photos");
  const std::uint32_t folder = AddFolder(path);
  fs::rename(dir_.Path() / "photos", dir_.Path() / "elsewhere");
  dir_.MakeDir("photos");
  TUndoFolders folders(run_);
  EXPECT_FALSE(folders.Folder(folder).Pin.has_value());
}

TEST_F(UndoFoldersTest, AFolderTheRunRenamedIsFoundUnderItsNewNameWhileThatHoldsIt) {
  // The run renamed "trip" to "2026 trip" in the top folder, and files inside "trip/day 1".
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the renamed folder is gone" : "the renamed folder is there");
    run_ = {};
    fs::remove_all(dir_.Path() / "2026 trip");
    const std::uint32_t top = AddFolder(dir_.FolderText());
    dir_.Write("trip/day 1/a.jpg");
    const std::uint32_t inner = AddFolder(dir_ / "trip/day 1");
    fs::rename(dir_.Path() / "trip", dir_.Path() / "2026 trip");
    AddRow(top, "trip", "2026 trip", "2026 trip");
    if (gone) fs::remove_all(dir_.Path() / "2026 trip");
    TUndoFolders folders(run_);
    const auto& found = folders.Folder(inner);
    ASSERT_EQ(found.Pin.has_value(), !gone);
    if (gone) continue;
    EXPECT_EQ(found.Level, 1);
    EXPECT_TRUE(found.Pin->Identify("a.jpg").has_value());
  }
}

TEST_F(UndoFoldersTest, ARowsFileIsFoundUnderWhicheverOfItsNamesHoldsIt) {
  const std::uint32_t folder = AddFolder(dir_.FolderText());
  struct Case {
    const char* name;
    const char* holds;  // the name the row's file has now
    const char* found;  // what NameHolding answers; "" for none
  };
  const Case cases[] = {
      {"renamed", "new.txt", "new.txt"},
      {"parked under its temporary name", ".tmp-1", ".tmp-1"},
      {"never renamed", "old.txt", "old.txt"},
  };
  for (const Case& c : cases) {
    run_.Rows.clear();
    run_.Names.clear();
    dir_.Write(c.holds, c.name);
    const std::size_t row = AddRow(folder, "old.txt", "new.txt", c.holds, ".tmp-1");
    // Another file at a name the row had is not its file.
    for (const char* other : {"new.txt", ".tmp-1", "old.txt"}) {
      if (std::string(other) != c.holds) dir_.Write(other, "another file");
    }
    TUndoFolders folders(run_);
    EXPECT_EQ(folders.NameHolding(row).value_or(""), c.found) << c.name;
    for (const char* name : {"new.txt", ".tmp-1", "old.txt"}) fs::remove(dir_.Path() / name);
  }
}

TEST_F(UndoFoldersTest, NoNameIsGivenForADamagedRowOrANameThatLeavesTheFolder) {
  const std::uint32_t folder = AddFolder(dir_.MakeDir("photos"));
  // The row's file, whose only name now lies outside its folder: a recorded new name that
  // reaches there ("../a.txt") would find the very file, yet is never looked at.
  dir_.Write("photos/b.txt", "inside");
  fs::create_hard_link(dir_.Path() / "photos" / "b.txt", dir_.Path() / "a.txt");
  const std::size_t escaping = AddRow(folder, "b.txt", "../a.txt", "b.txt");
  fs::remove(dir_.Path() / "photos" / "b.txt");
  dir_.Write("photos/c.txt");
  const std::size_t damaged = AddRow(folder, "c.txt", "d.txt", "c.txt");
  run_.Rows[damaged].Damaged = true;
  TUndoFolders folders(run_);
  EXPECT_FALSE(folders.NameHolding(escaping).has_value());
  EXPECT_FALSE(folders.NameHolding(damaged).has_value());
}

}  // namespace
}  // namespace sequora::test
