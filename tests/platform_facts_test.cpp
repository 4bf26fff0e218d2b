// platform_facts_test: what the backends tell about a path (attributes, size, last-write time,
// readability) and the non-blocking open check, on real files natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/DateTimeText.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/PinnedFolder.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>

#include "base/WinHandles.h"
#include "base/Utf16.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/PosixHandles.h"
#endif

namespace sequora::platform {
namespace {

using test::FsPath;
using test::ReadAll;
using test::ScopedWorkingFolder;
using test::TempDir;
using test::Utf8;
namespace fs = std::filesystem;
constexpr char kSep = test::kSeparator;

class PlatformFactsTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Sets a file's last-write time from a local wall-clock time, through the system's own
// conversion (the time zone the test set natively, Wine's zone under Wine).
void SetLocalWriteTime(const std::string& path, const TLocalTime& local) {
#ifdef _WIN32
  SYSTEMTIME localSt{};
  localSt.wYear = static_cast<WORD>(local.Year);
  localSt.wMonth = static_cast<WORD>(local.Month);
  localSt.wDay = static_cast<WORD>(local.Day);
  localSt.wHour = static_cast<WORD>(local.Hour);
  localSt.wMinute = static_cast<WORD>(local.Minute);
  localSt.wSecond = static_cast<WORD>(local.Second);
  SYSTEMTIME utc{};
  FILETIME fileTime{};
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &localSt, &utc));
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &fileTime));
  const TKernelHandle file(CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &fileTime));
#else
  std::tm tm{};
  tm.tm_year = local.Year - 1900;
  tm.tm_mon = local.Month - 1;
  tm.tm_mday = local.Day;
  tm.tm_hour = local.Hour;
  tm.tm_min = local.Minute;
  tm.tm_sec = local.Second;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

#ifndef _WIN32
// Sets TZ for one scope (facts are local times) and puts the old zone back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    hadOld_ = std::getenv("TZ") != nullptr;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};
#endif

// ---- File facts and the open check --------------------------------------------------------

struct PathCase {
  const char* what;
  std::string (*make)(const TempDir&);  // the path to query, after making what it needs
  std::int32_t attributes;              // expected; kAnyFile: a file with no D bit
  std::int64_t size;
  bool hasTime;
  std::int32_t checkOpen;
};
constexpr std::int32_t kAnyFile = -2;

TEST_F(PlatformFactsTest, FactsAndOpenCheckFollowWhatThePathNames) {
  const PathCase cases[] = {
      {"folder", [](const TempDir& t) { return t.MakeDir("pics"); }, kAttrDirectory, 0, false, 0},
      {"folder given with a trailing separator",
       [](const TempDir& t) { return t.MakeDir("pics") + kSep; }, kAttrDirectory, 0, false, 0},
      {"file", [](const TempDir& t) { return t.Write("a.txt", "hello"); }, kAnyFile, 5, true, 0},
      {"empty file", [](const TempDir& t) { return t.Write("e.txt"); }, kAnyFile, 0, true, 0},
      {"missing path", [](const TempDir& t) { return t / "none.txt"; }, -1, 0, false, 2},
      {"inside a missing folder", [](const TempDir& t) { return (t / "nodir") + kSep + "x.txt"; },
       -1, 0, false, 2},
      {"file given with a trailing separator",
       [](const TempDir& t) { return t.Write("f.txt", "x") + kSep; }, -1, 0, false, 2},
      {"wildcards never match another file",
       [](const TempDir& t) {
         t.Write("abc.txt", "abc");
         return t / "a?c.txt";
       },
       -1, 0, false, 2},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make(dir_);
    const TFileFacts facts = ReadFileFacts(path);
    if (c.attributes == kAnyFile) {
      EXPECT_NE(facts.Attributes, -1);
      EXPECT_EQ(facts.Attributes & kAttrDirectory, 0);
    } else if (c.attributes == -1) {
      EXPECT_EQ(facts.Attributes, -1);
    } else {
      EXPECT_EQ(facts.Attributes & (kAttrDirectory | kAttrReadOnly), c.attributes);
    }
    EXPECT_EQ(facts.Size, c.size);
    EXPECT_EQ(facts.Time.has_value(), c.hasTime);
    EXPECT_FALSE(facts.ReadError);
    EXPECT_EQ(CheckOpen(path), c.checkOpen);
  }
}

TEST_F(PlatformFactsTest, SizeBeyond32BitsIsExact) {
  const std::string path = dir_.Write("big.bin");
  constexpr std::int64_t kSize = 3LL * 1024 * 1024 * 1024;
#ifdef _WIN32
  // Extended through the system so that Wine truncates the file (sparse) rather than the C
  // library writing 3 GiB of zeros.
  {
    const TKernelHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end{};
    end.QuadPart = kSize;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
#else
  fs::resize_file(path, kSize);
#endif
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Size, 3221225472LL);
  EXPECT_FALSE(facts.ReadError);
  EXPECT_EQ(CheckOpen(path), 0);
}

// Last-write times come back as the local wall-clock time, exactly, in any year: before the
// DOS range (1975), before the Unix epoch (1969), at midnight and after 2107.
TEST_F(PlatformFactsTest, LastWriteTimeIsExactLocalTimeInAnyYear) {
  const TLocalTime times[] = {{1975, 6, 15, 13, 45, 31},
                              {1969, 7, 20, 20, 17, 40},
                              {2026, 12, 15, 0, 0, 0},
                              {2150, 1, 1, 12, 0, 59}};
#ifdef _WIN32
  const char* zones[] = {"Wine's own zone"};
#else
  // A zone east of UTC catches a backend that reports UTC instead of local time.
  const char* zones[] = {"UTC", "<+0530>-5:30"};
#endif
  for (const char* zone : zones) {
#ifndef _WIN32
    ScopedTimeZone scopedZone(zone);
#endif
    for (const TLocalTime& time : times) {
      SCOPED_TRACE(std::string(zone) + " " + FormatIsoDateTime(time));
      const std::string path = dir_.Write("t.txt", "x");
      SetLocalWriteTime(path, time);
      const TFileFacts facts = ReadFileFacts(path);
      ASSERT_TRUE(facts.Time.has_value());
      EXPECT_EQ(*facts.Time, time);
    }
  }
}

// The path is used as given: relative to the working folder, and on Windows drive-relative.
TEST_F(PlatformFactsTest, RelativePathsResolveAgainstTheWorkingFolder) {
  dir_.Write("photo.jpg", "1234");
  const ScopedWorkingFolder inside(dir_.Path());
  std::vector<std::string> paths = {"photo.jpg"};
#ifdef _WIN32
  paths.push_back(Utf8(dir_.Path().root_name()) + "photo.jpg");  // "C:photo.jpg"
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const TFileFacts facts = ReadFileFacts(path);
    EXPECT_EQ(facts.Size, 4);
    EXPECT_FALSE(facts.ReadError);
    EXPECT_EQ(CheckOpen(path), 0);
  }
  ASSERT_FALSE(RenameNoReplace(paths.back(), "renamed.jpg"));
  EXPECT_EQ(ReadAll(FsPath(dir_ / "renamed.jpg")), "1234");
}

// Paths of 260 characters and more work for facts, the open check and renaming.
TEST_F(PlatformFactsTest, LongPathsWork) {
  std::string folder = Utf8(dir_.Path());
  while (folder.size() < 300) folder += kSep + std::string(40, 'd');
#ifdef _WIN32
  // The test's own setup needs the long form; the backends must not.
  fs::create_directories(fs::path(test::LongForm(FsPath(folder))));
#else
  fs::create_directories(FsPath(folder));
#endif
  const std::string file = folder + kSep + "long.txt";
  test::WriteBytes(FsPath(file), "abc");
  std::vector<std::string> forms = {file};
#ifdef _WIN32
  std::string slashed = file;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  forms.push_back(slashed);
#endif
  for (const std::string& path : forms) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadFileFacts(path).Size, 3);
    EXPECT_EQ(CheckOpen(path), 0);
  }
  EXPECT_NE(ReadFileFacts(folder + kSep).Attributes & kAttrDirectory, 0);
  const std::string renamed = folder + kSep + "renamed.txt";
  ASSERT_FALSE(RenameNoReplace(file, renamed));
  EXPECT_EQ(ReadFileFacts(renamed).Size, 3);
  EXPECT_EQ(ReadFileFacts(file).Attributes, -1);
}

#ifdef _WIN32

TEST_F(PlatformFactsTest, AttributesAreTheSystemsOwnBits) {
  const std::string path = dir_.Write("ro.txt", "x");
  ASSERT_TRUE(
      SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes, static_cast<std::int32_t>(GetFileAttributesW(Widen(path).c_str())));
  EXPECT_EQ(facts.Attributes & (kAttrReadOnly | kAttrHidden), kAttrReadOnly | kAttrHidden);
  EXPECT_FALSE(facts.ReadError);
  SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PlatformFactsTest, FileLockedByAnotherHandleIsUnreadable) {
  const std::string path = dir_.Write("locked.txt", "secret");
  const TKernelHandle lock(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_NE(facts.Attributes, -1);
  EXPECT_EQ(facts.Attributes & kAttrDirectory, 0);
  EXPECT_TRUE(facts.ReadError);
  EXPECT_EQ(facts.Size, 0);
  EXPECT_TRUE(facts.Time.has_value());
  EXPECT_EQ(CheckOpen(path), 103);
}

#else

// Attribute letters on POSIX: H for dot names, R when the user may not write, never A S V.
TEST_F(PlatformFactsTest, DotNamesAreHiddenAndNothingElseIsInvented) {
  const std::string hidden = dir_.Write(".profile", "x");
  const std::string plain = dir_.Write("plain.txt", "x");
  const std::string hiddenDir = dir_.MakeDir(".cache");
  EXPECT_EQ(ReadFileFacts(hidden).Attributes, kAttrHidden);
  EXPECT_EQ(ReadFileFacts(plain).Attributes, 0);
  EXPECT_EQ(ReadFileFacts(hiddenDir).Attributes, kAttrHidden | kAttrDirectory);
  EXPECT_EQ(ReadFileFacts(hiddenDir + "/").Attributes, kAttrHidden | kAttrDirectory);
  const ScopedWorkingFolder inside(dir_.Path());
  EXPECT_EQ(ReadFileFacts(".").Attributes, kAttrDirectory);
  EXPECT_EQ(ReadFileFacts("..").Attributes, kAttrDirectory);
}

struct ProbeResult {
  std::int32_t attributes;
  bool readError;
  std::int64_t size;
  std::int32_t checkOpen;
  bool pinnedAgrees;  // the facts through the pinned folder (owner and mode, not the access call)
};

ProbeResult Probe(const std::string& path) {
  const TFileFacts facts = ReadFileFacts(path);
  const std::size_t cut = path.rfind('/');
  const TPinnedFolder folder(path.substr(0, cut + 1));
  const TEntryFacts pinned = folder.ReadFacts(path.substr(cut + 1));
  const bool agrees = pinned.Attributes == facts.Attributes &&
                      pinned.ReadError == facts.ReadError && pinned.Size == facts.Size &&
                      folder.CheckOpen(path.substr(cut + 1)) == CheckOpen(path);
  return {facts.Attributes, facts.ReadError, facts.Size, CheckOpen(path), agrees};
}

// Permission checks do not apply to root, so as root the probe runs in a child process that
// has become the unprivileged user "nobody".
ProbeResult ProbeAsUnprivilegedUser(const std::string& path) {
  if (::geteuid() != 0) return Probe(path);
  int ends[2];
  if (::pipe(ends) != 0) return {};
  TUniqueFd readEnd(ends[0]);
  TUniqueFd writeEnd(ends[1]);
  const pid_t child = ::fork();
  if (child == 0) {
    readEnd.Reset();
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const ProbeResult result = Probe(path);
    const bool written = ::write(writeEnd.Get(), &result, sizeof result) == sizeof result;
    ::_exit(written ? 0 : 1);
  }
  writeEnd.Reset();
  ProbeResult result{};
  const bool read = ::read(readEnd.Get(), &result, sizeof result) == sizeof result;
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged probe failed";
  return result;
}

TEST_F(PlatformFactsTest, PermissionsGiveReadOnlyAndUnreadable) {
  fs::permissions(dir_.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  struct {
    const char* name;
    fs::perms perms;
    ProbeResult expected;
  } const cases[] = {
      {"readonly.txt",
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       {kAttrReadOnly, false, 4, 0, true}},
      {"unreadable.txt", fs::perms::none, {kAttrReadOnly, true, 0, 103, true}},
      {"writeonly.txt",
       fs::perms::all & ~(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read),
       {0, true, 0, 103, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Write(c.name, "data");
    fs::permissions(path, c.perms);
    // As root the probe runs as "nobody", who is made the owner, so that the owner's bits
    // decide (as they do for the user's own files).
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const ProbeResult result = ProbeAsUnprivilegedUser(path);
    EXPECT_TRUE(result.pinnedAgrees);
    EXPECT_EQ(result.attributes, c.expected.attributes);
    EXPECT_EQ(result.readError, c.expected.readError);
    EXPECT_EQ(result.size, c.expected.size);
    EXPECT_EQ(result.checkOpen, c.expected.checkOpen);
  }
}

// A FIFO with no writer would block an open for reading forever; facts and the check must
// answer at once (a hang fails by the test timeout).
TEST_F(PlatformFactsTest, FifoIsNeverOpened) {
  const std::string path = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes & kAttrDirectory, 0);
  EXPECT_FALSE(facts.ReadError);
  EXPECT_EQ(facts.Size, 0);
  EXPECT_TRUE(facts.Time.has_value());
  EXPECT_EQ(CheckOpen(path), 0);
}

// A link whose target is gone is still a name in the folder that can be renamed.
TEST_F(PlatformFactsTest, DanglingLinkIsAnUnreadableFile) {
  const std::string path = dir_ / "dangling";
  ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes, 0);
  EXPECT_TRUE(facts.ReadError);
  EXPECT_EQ(CheckOpen(path), 2);
  ASSERT_FALSE(RenameNoReplace(path, dir_ / "moved"));
  EXPECT_EQ(ReadFileFacts(dir_ / "moved").Attributes, 0);
}

#endif
}  // namespace
}  // namespace sequora::platform
