// platform_pinned_test: a folder pinned when it is read: facts, checks and renames by name inside
// it agree with the path-based ones, and follow the folder itself, not its path.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/PinnedFolder.h"
#ifndef _WIN32
#include "platform/posix/FolderTraits.h"
#endif
#include "support/Files.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sequora::platform {
namespace {

using test::FsPath;
using test::ReadAll;
using test::TempDir;
namespace fs = std::filesystem;
constexpr char kSep = test::kSeparator;

class PinnedFolderTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(PinnedFolderTest, FactsAndChecksAgreeWithThePathOnes) {
  dir_.Write("a.txt", "hello");
  dir_.Write("empty.txt");
  dir_.MakeDir("sub");
  std::vector<std::string> names = {"a.txt", "empty.txt", "sub", "missing.txt", "a?c.txt"};
#ifndef _WIN32
  dir_.Write(".hidden", "h");
  ASSERT_EQ(::symlink("a.txt", (dir_ / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  names.insert(names.end(), {".hidden", "link", "dangling", "pipe"});
#endif
  const TPinnedFolder folder(dir_.FolderText());
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_TRUE(folder.Identity().Known());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = dir_ / name;
    const TFileFacts byPath = ReadFileFacts(path);
    const TEntryFacts pinned = folder.ReadFacts(name);
    EXPECT_EQ(pinned.Attributes, byPath.Attributes);
    EXPECT_EQ(pinned.Size, byPath.Size);
    EXPECT_EQ(pinned.ReadError, byPath.ReadError);
    EXPECT_EQ(pinned.HasTime, byPath.Time.has_value());
    if (pinned.HasTime && byPath.Time) {
      EXPECT_EQ(LocalTimeOfStamp(pinned.Stamp), byPath.Time);
    }
    EXPECT_EQ(pinned.Access, CheckOpen(path)) << "the check's answer, taken from the same look";
    EXPECT_EQ(folder.CheckOpen(name), CheckOpen(path));
    EXPECT_EQ(folder.NameExists(name), NameExists(path));
    EXPECT_EQ(pinned.Identity.Known(), byPath.Attributes != -1);
  }
  // The folder itself, as a path that ends in a separator names it.
  EXPECT_EQ(folder.ReadFacts("").Attributes & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(folder.CheckOpen(""), 0);
}

TEST_F(PinnedFolderTest, OperationsFollowTheFolderNotItsPath) {
  dir_.Write("d/a.txt", "listed");
  const TPinnedFolder folder(dir_.Path().string() + kSep + "d" + kSep);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_TRUE(folder.StillAtItsPath());

  const TFileIdentity listed = folder.ReadFacts("a.txt").Identity;
  ASSERT_TRUE(listed.Known());

  fs::rename(dir_.Path() / "d", dir_.Path() / "moved");
  dir_.Write("d/a.txt", "newcomer");
  EXPECT_FALSE(folder.StillAtItsPath()) << "another folder has the path now";
  EXPECT_TRUE(TPinnedFolder(folder.Text()).StillAtItsPath());

  // The newcomer is never renamed. POSIX renames inside the folder that was pinned; Windows
  // (where Wine looks names up by the folder's path) refuses the rename.
  const TSysError moved = folder.RenameNoReplace("a.txt", "b.txt", listed);
  EXPECT_EQ(ReadAll(dir_.Path() / "d" / "a.txt"), "newcomer");
  EXPECT_FALSE(test::Exists(dir_.Path() / "d" / "b.txt"));
#ifdef _WIN32
  EXPECT_TRUE(moved.FolderChanged);
  EXPECT_EQ(ReadAll(dir_.Path() / "moved" / "a.txt"), "listed");
  return;
#endif
  ASSERT_FALSE(moved) << moved.Message;
  EXPECT_EQ(ReadAll(dir_.Path() / "moved" / "b.txt"), "listed");
  EXPECT_TRUE(folder.NameExists("b.txt"));
  EXPECT_FALSE(folder.NameExists("a.txt"));
  EXPECT_EQ(folder.ReadFacts("b.txt").Size, 6);

  // Never replacing, inside the pinned folder too.
  test::WriteBytes(dir_.Path() / "moved" / "c.txt", "kept");
  const TSysError error = folder.RenameNoReplace("b.txt", "c.txt");
  EXPECT_EQ(error.IoResult, kIoAlreadyExists);
  EXPECT_EQ(ReadAll(dir_.Path() / "moved" / "c.txt"), "kept");
}

TEST_F(PinnedFolderTest, ExpectedFileIsTheOneRenamed) {
  dir_.Write("a.txt", "first");
  const TPinnedFolder folder(dir_.FolderText());
  const TFileIdentity first = folder.ReadFacts("a.txt").Identity;
  fs::remove(dir_.Path() / "a.txt");
  dir_.Write("other.txt", "keeps its inode busy");
  dir_.Write("a.txt", "second");
  const TFileIdentity second = folder.ReadFacts("a.txt").Identity;
  ASSERT_NE(first, second);
  ASSERT_FALSE(folder.RenameNoReplace("a.txt", "b.txt", second));
  EXPECT_EQ(ReadAll(dir_.Path() / "b.txt"), "second");
#ifdef _WIN32
  // Windows checks the file it opened against the one expected.
  EXPECT_EQ(folder.RenameNoReplace("b.txt", "c.txt", first).IoResult, kIoFileNotFound);
  EXPECT_EQ(ReadAll(dir_.Path() / "b.txt"), "second");
#endif
}

TEST_F(PinnedFolderTest, FolderThatCannotBeOpenedFailsEverything) {
  dir_.Write("file.txt", "f");
  for (const std::string& text : {dir_ / "none" + kSep, dir_ / "file.txt" + kSep}) {
    SCOPED_TRACE(text);
    const TPinnedFolder folder(text);
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(folder.StillAtItsPath());
    const TEntryFacts facts = folder.ReadFacts("x.txt");
    EXPECT_EQ(facts.Attributes, -1);
    EXPECT_EQ(facts.Access, 2);
    EXPECT_EQ(folder.CheckOpen("x.txt"), 2);
    EXPECT_FALSE(folder.NameExists("x.txt"));
    EXPECT_NE(folder.RenameNoReplace("x.txt", "y.txt").Code, 0);
  }
}

// A listing gives every name once, a folder's and a name beyond ASCII included (on Windows a
// short name may come beside its long one), is whole only when nothing stopped it, and starts
// afresh each time.
TEST_F(PinnedFolderTest, ListingGivesEveryNameOnceEachTime) {
  const std::vector<std::string> made = {"a.txt", "B.TXT", "\xC3\xA9t\xC3\xA9.dat", "sub"};
  for (const std::string& name : made) {
    if (name == "sub") {
      dir_.MakeDir(name);
    } else {
      dir_.Write(name, name);
    }
  }
  const TPinnedFolder folder(dir_.FolderText());
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> seen;
    ASSERT_TRUE(folder.ListNames([&](std::string_view name) {
      seen.emplace_back(name);
      return true;
    }));
    for (const std::string& name : made) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 1) << name << " in round " << round;
    }
#ifndef _WIN32
    EXPECT_EQ(seen.size(), made.size());
#endif
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "."), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ".."), 0);
  }
  std::size_t visited = 0;
  EXPECT_FALSE(folder.ListNames([&](std::string_view) { return ++visited < 2; }));
  EXPECT_EQ(visited, 2u);
  EXPECT_FALSE(TPinnedFolder(dir_ / "missing").ListNames([](std::string_view) { return true; }));
}

// Which facts tell a file apart under each rule, and what each cannot see.
TEST(FileMatchTest, EachRuleComparesWhatSurvivesARename) {
  using Rule = TIdentityRule;
  const TNameIdentity file{{1, 100, 7}, 10, 500, 1, false};
  const auto with = [&](auto change) {
    TNameIdentity changed = file;
    change(changed);
    return changed;
  };
  const TNameIdentity otherInode = with([](auto& f) { f.Identity.Index = 101; });
  const TNameIdentity otherBirth = with([](auto& f) { f.Identity.Birth = 8; });
  const TNameIdentity longer = with([](auto& f) { f.Size = 11; });
  const TNameIdentity later = with([](auto& f) { f.Written = 501; });
  const TNameIdentity folder = with([](auto& f) { f.IsFolder = true; });
  const struct {
    Rule rule;
    const TNameIdentity& found;
    TFileMatch match;
  } cases[] = {
      {Rule::InodeBirth, file, TFileMatch::Same},
      {Rule::InodeBirth, otherInode, TFileMatch::Other},
      {Rule::InodeBirth, otherBirth, TFileMatch::Other},
      {Rule::InodeBirth, longer, TFileMatch::Edited},
      {Rule::InodeBirth, later, TFileMatch::Same},
      {Rule::InodeSizeTime, otherInode, TFileMatch::Other},
      {Rule::InodeSizeTime, otherBirth, TFileMatch::Same},
      {Rule::InodeSizeTime, longer, TFileMatch::Unsure},
      {Rule::InodeSizeTime, later, TFileMatch::Unsure},
      {Rule::InodeSizeTime, folder, TFileMatch::Other},
      {Rule::SizeTime, otherInode, TFileMatch::Same},
      {Rule::SizeTime, otherBirth, TFileMatch::Other},
      {Rule::SizeTime, longer, TFileMatch::Other},
      {Rule::SizeTime, later, TFileMatch::Other},
      {Rule::SizeTime, folder, TFileMatch::Other},
      {Rule::Size, later, TFileMatch::Same},
      {Rule::Size, longer, TFileMatch::Other},
  };
  for (const auto& c : cases) {
    TExpectedFile expected;
    expected.Identity = file.Identity;
    expected.Size = file.Size;
    expected.Written = file.Written;
    expected.Rule = c.rule;
    EXPECT_EQ(MatchFile(expected, c.found), c.match)
        << static_cast<int>(c.rule) << " " << &c - cases;
  }
  // A folder under a rule without inodes is told by being a folder.
  TExpectedFile expectedFolder;
  expectedFolder.IsFolder = true;
  expectedFolder.Rule = Rule::SizeTime;
  EXPECT_TRUE(expectedFolder.Known());
  EXPECT_EQ(MatchFile(expectedFolder, folder), TFileMatch::Same);
  EXPECT_EQ(MatchFile(expectedFolder, file), TFileMatch::Other);
}

#ifndef _WIN32
// The traits of the file systems named, as measured on them: what a rename keeps, and which
// ignore case and refuse FAT's names. A FUSE file system not known here gets the weakest rule
// that can still tell files.
TEST(FolderTraitsTest, EachFileSystemGetsTheRuleWhatItKeepsAllows) {
  using Rule = TIdentityRule;
  const struct {
    const char* what;
    TMountFacts facts;
    TFolderTraits traits;
  } cases[] = {
      {"ext4", {0xEF53, "", "", true}, {Rule::InodeBirth, false, false, false}},
      {"ext2 with small inodes",
       {0xEF53, "", "", false},
       {Rule::InodeSizeTime, false, false, false}},
      {"an ext4 folder that folds case",
       {0xEF53, "", "", true, true},
       {Rule::InodeBirth, true, false, false}},
      {"tmpfs", {0x01021994, "", "", true}, {Rule::InodeBirth, false, false, false}},
      {"overlayfs", {0x794C7630, "", "", true}, {Rule::InodeSizeTime, false, false, false}},
      {"NFS", {0x6969, "", "", false}, {Rule::InodeSizeTime, false, false, true}},
      {"SMB without server inodes",
       {0xFE534D42, "cifs", "rw,noserverino,nocase", true},
       {Rule::SizeTime, true, false, true}},
      {"the kernel's vfat", {0x4D44, "", "", true}, {Rule::SizeTime, true, true, false}},
      {"the kernel's exfat", {0x2011BAB0, "", "", false}, {Rule::SizeTime, true, true, false}},
      {"exfat-fuse", {0x65735546, "fuseblk", "rw", false}, {Rule::SizeTime, true, true, false}},
      {"fusefat", {0x65735546, "fuse.fusefat", "rw", false}, {Rule::Size, true, true, false}},
      {"ntfs-3g",
       {0x65735546, "fuseblk", "rw", false, false, true},
       {Rule::InodeSizeTime, false, false, false}},
      {"sshfs", {0x65735546, "fuse.sshfs", "rw", false}, {Rule::SizeTime, false, false, true}},
      {"a FUSE file system not known here",
       {0x65735546, "fuse.cloud", "rw", false},
       {Rule::SizeTime, false, false, true}},
      {"a file system not known here",
       {0x12345678, "", "", true},
       {Rule::InodeSizeTime, false, false, false}},
  };
  for (const auto& c : cases) {
    const TFolderTraits traits = TraitsOfMount(c.facts);
    EXPECT_EQ(traits.Rule, c.traits.Rule) << c.what;
    EXPECT_EQ(traits.IgnoresCase, c.traits.IgnoresCase) << c.what;
    EXPECT_EQ(traits.FatNames, c.traits.FatNames) << c.what;
    EXPECT_EQ(traits.Remote, c.traits.Remote) << c.what;
  }
}
#endif

// A folder of a local disk is no network volume: its renames are not handed to threads.
TEST_F(PinnedFolderTest, ALocalFolderIsNotRemote) {
  EXPECT_FALSE(TPinnedFolder(dir_.Path().string()).Traits().Remote);
}

// The working folder is pinned as it is when the text "" is read.
TEST_F(PinnedFolderTest, EmptyTextIsTheWorkingFolderOfTheMoment) {
  dir_.Write("here.txt", "h");
  std::optional<TPinnedFolder> folder;
  {
    const test::ScopedWorkingFolder inside(dir_.Path());
    folder.emplace("");
  }
  EXPECT_EQ(folder->ReadFacts("here.txt").Size, 1);
#ifdef _WIN32
  // Windows renames only while the text still leads to the folder, and the working folder is
  // another one now.
  EXPECT_TRUE(folder->RenameNoReplace("here.txt", "there.txt").FolderChanged);
  EXPECT_EQ(ReadAll(dir_.Path() / "here.txt"), "h");
#else
  ASSERT_FALSE(folder->RenameNoReplace("here.txt", "there.txt"));
  EXPECT_EQ(ReadAll(dir_.Path() / "there.txt"), "h");
#endif
  EXPECT_EQ(folder->ReadFacts("").Attributes, -1) << "an empty path names nothing";
}

}  // namespace
}  // namespace sequora::platform
