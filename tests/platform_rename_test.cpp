// platform_rename_test: renaming without ever replacing, the link fallback, and the system's
// error texts, on real files natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/kcUtils.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>

#include "platform/posix/IoResult.h"
#include "platform/posix/LinkRename.h"
#endif

namespace sequora::platform {
namespace {

using test::TempDir;
using test::Utf8;
namespace fs = std::filesystem;

class PlatformRenameTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Whether the backend sees anything at the path.
bool Listed(const std::string& path) { return ReadFileFacts(path).Attributes != -1; }

// The content of a file; a folder reads as "<folder>" so that renamed folders compare too.
std::string Content(const std::string& path) {
  const fs::path file = test::FsPath(path);
  std::error_code error;
  if (fs::is_directory(file, error)) return "<folder>";
  return test::ReadAll(file);
}

TEST_F(PlatformRenameTest, RenameMovesFilesAndFoldersButNeverReplaces) {
  struct {
    const char* what;
    const char* from;
    const char* to;
    bool succeeds;
  } const cases[] = {
      {"file", "a.txt", "b.txt", true},
      {"folder", "sub", "sub2", true},
      {"case only", "photo.JPG", "photo.jpg", true},
      {"target exists", "keep1.txt", "keep2.txt", false},
      {"target folder exists", "keep1.txt", "sub", false},
      {"missing source", "none.txt", "c.txt", false},
#ifndef _WIN32
      {"case only onto another file", "keep1.txt", "KEEP1.txt", false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveTree(dir_.Path());
    fs::create_directories(dir_.Path());
    dir_.MakeDir("sub");
    dir_.Write("a.txt", "A");
    dir_.Write("photo.JPG", "P");
    dir_.Write("keep1.txt", "one");
    dir_.Write("keep2.txt", "two");
#ifndef _WIN32
    dir_.Write("KEEP1.txt", "ONE");
#endif
    const std::string before = Listed(dir_ / c.from) ? Content(dir_ / c.from) : "";
    const bool targetExisted = Listed(dir_ / c.to);
    const std::string targetBefore = targetExisted ? Content(dir_ / c.to) : "";
    const TSysError error = RenameNoReplace(dir_ / c.from, dir_ / c.to);
    EXPECT_EQ(!error, c.succeeds) << error.Message;
    if (c.succeeds) {
      EXPECT_EQ(error.Code, 0);
      EXPECT_TRUE(error.Message.empty());
      EXPECT_EQ(Content(dir_ / c.to), before);
      const auto names = [this] {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
          list.push_back(Utf8(entry.path().filename()));
        return list;
      }();
      EXPECT_NE(std::find(names.begin(), names.end(), c.to), names.end());
      EXPECT_EQ(std::find(names.begin(), names.end(), c.from), names.end());
    } else {
      EXPECT_NE(error.Code, 0);
      EXPECT_FALSE(error.Message.empty());
      EXPECT_EQ(Listed(dir_ / c.to), targetExisted);
      if (targetExisted) {
        EXPECT_EQ(Content(dir_ / c.to), targetBefore);
      }
      if (!before.empty()) {
        EXPECT_EQ(Content(dir_ / c.from), before);
      }
    }
  }
}

// A failure carries the I/O result code of its meaning beside the system's own code, so the
// core never reads an errno as a Windows code.
TEST_F(PlatformRenameTest, FailuresCarryTheirIoResult) {
  const std::string kept = dir_.Write("kept.txt", "k");
  const std::string other = dir_.Write("other.txt", "o");
  EXPECT_EQ(RenameNoReplace(dir_ / "none.txt", dir_ / "c.txt").IoResult, kIoFileNotFound);
  EXPECT_EQ(RenameNoReplace(kept, other).IoResult, kIoAlreadyExists);
  EXPECT_EQ(RenameNoReplace(kept, dir_ / "new.txt").IoResult, kIoOk);
}

// What the run asks before it calls a row unchanged.
TEST_F(PlatformRenameTest, NameExistsForAnythingAtThePath) {
  const std::string file = dir_.Write("file.txt", "f");
  const std::string folder = dir_.MakeDir("folder");
  EXPECT_TRUE(NameExists(file));
  EXPECT_TRUE(NameExists(folder));
  EXPECT_FALSE(NameExists(dir_ / "none.txt"));
  EXPECT_FALSE(NameExists(dir_ / "none" + test::kSeparator + "x.txt"));
#ifndef _WIN32
  const std::string dangling = dir_ / "dangling";
  ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);
  EXPECT_TRUE(NameExists(dangling));
#endif
}

#ifndef _WIN32
// The fallback for file systems without RENAME_NOREPLACE, called directly.
TEST_F(PlatformRenameTest, LinkRenameMovesFilesOnlyAndNeverReplaces) {
  const std::string a = dir_.Write("a.txt", "A");
  const std::string b = dir_.Write("b.txt", "B");
  const std::string sub = dir_.MakeDir("sub");

  EXPECT_EQ(LinkRename(a, b).Code, EEXIST);
  EXPECT_EQ(Content(a), "A");
  EXPECT_EQ(Content(b), "B");

  EXPECT_NE(LinkRename(sub, dir_ / "sub2").Code, 0);
  EXPECT_TRUE(fs::is_directory(sub));

  ASSERT_FALSE(LinkRename(a, dir_ / "c.txt"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(Content(dir_ / "c.txt"), "A");
  EXPECT_EQ(fs::hard_link_count(dir_ / "c.txt"), 1u);
}
#endif

// The run finds the names it filled through these: two names of one entry must compare equal
// and hash alike, or a row could rename a newcomer in its own file's place.
TEST(FileNamesTest, SameEntryComparesEqualAndHashesAlike) {
  struct {
    const char* a;
    const char* b;
    bool same;
  } const cases[] = {
      {"photo.jpg", "photo.jpg", true},
      {"photo.jpg", "photo.jpeg", false},
      {"a", "b", false},
      {"", "", true},
#ifdef _WIN32
      {"Photo.JPG", "photo.jpg", true},
#else
      {"Photo.JPG", "photo.jpg", false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(SameFileName(c.a, c.b), c.same);
    if (c.same) {
      EXPECT_EQ(FileNameHash(c.a), FileNameHash(c.b));
    }
  }
}

#ifndef _WIN32
// The texts of the I/O result codes belong to their Windows meaning; an errno passed on as it
// stands would read as another failure (EIO is 5, "File access denied").
TEST(IoResultOfErrnoTest, EveryErrnoGetsTheCodeOfItsMeaning) {
  const std::pair<int, std::int32_t> cases[] = {
      {0, 0},        {ENOENT, 2},   {ENOTDIR, 2},  {ENAMETOOLONG, 3}, {EMFILE, 4},
      {ENFILE, 4},   {EACCES, 5},   {EPERM, 5},    {EROFS, 5},        {EBUSY, 32},
      {ETXTBSY, 32}, {ENOSPC, 101}, {EDQUOT, 101}, {EEXIST, 183},     {EIO, 31},
  };
  for (const auto& [error, code] : cases)
    EXPECT_EQ(IoResultOfErrno(error), code) << SystemMessage(error);
  const struct {
    const char* text;
    std::vector<int> errors;  // the only errno values that may read so
  } meanings[] = {
      {"File not found", {ENOENT, ENOTDIR}},
      {"Invalid filename", {ENAMETOOLONG, EINVAL, EILSEQ, ELOOP}},
      {"Too many open files", {EMFILE, ENFILE}},
      {"File access denied", {EACCES, EPERM, EROFS}},
      {"Disk full", {ENOSPC, EDQUOT}},
  };
  for (int error = 1; error < 256; ++error) {
    const std::string text = IOErrorText(IoResultOfErrno(error));
    for (const auto& meaning : meanings) {
      if (text != meaning.text) continue;
      EXPECT_NE(std::find(meaning.errors.begin(), meaning.errors.end(), error),
                meaning.errors.end())
          << "errno " << error << " (" << SystemMessage(error) << ") reads as " << text;
    }
  }
}
#endif

TEST(SystemMessageTest, GivesTheSystemsTextWithoutTrailingBlanks) {
#ifdef _WIN32
  const int codes[] = {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS};
#else
  const int codes[] = {ENOENT, EACCES, EEXIST};
#endif
  for (int code : codes) {
    const std::string text = SystemMessage(code);
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_NE(text.back(), ' ');
  }
}

}  // namespace
}  // namespace sequora::platform
