// Platform backends on real files: facts, open check, renaming without replacing, collation
// and date-time text. The same file runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "platform/DateTimeText.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Utf16.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/CollationLocale.h"
#include "platform/posix/LinkRename.h"
#include "platform/posix/UniqueFd.h"
#endif

namespace sequora::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// The bytes are copied one by one because u8string() yields char8_t text, while the backend
// functions take UTF-8 in a plain std::string. path.string() would use the code page on Windows
// and could lose characters.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The content of a file; a folder reads as "<folder>" so that renamed folders compare too.
std::string ReadAll(const std::string& path) {
  // The char8_t range makes the path constructor read the bytes as UTF-8 on both systems. With the
  // error_code form below, a missing path counts as no folder instead of throwing, and then reads
  // as an empty string.
  const fs::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  if (fs::is_directory(file, error)) return "<folder>";
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes by the backend's own answer, -1 for nothing there. A link without a target therefore counts
// as existing, where fs::exists would follow the link and say no.
bool Exists(const std::string& path) { return ReadFileFacts(path).Attributes != -1; }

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
  // A null zone means the system's current time zone. The ASSERT macros return from the function
  // they stand in, so this helper has to be void, and a failure here leaves only the helper, not
  // the calling test.
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &localSt, &utc));
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &fileTime));
  // Changing a time stamp needs no more than the right to write attributes. The two null arguments
  // to SetFileTime below leave the creation and last access times as they are.
  const UniqueHandle file(CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &fileTime));
#else
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0, so June 1975 is stored as 75 and 5.
  tm.tm_year = local.Year - 1900;
  tm.tm_mon = local.Month - 1;
  tm.tm_mday = local.Day;
  tm.tm_hour = local.Hour;
  tm.tm_min = local.Minute;
  tm.tm_sec = local.Second;
  // A negative value lets mktime work out whether daylight saving time applies on that date. A
  // fixed 0 or 1 could shift the stored time by an hour.
  tm.tm_isdst = -1;
  // Dates before 1970 give negative values: in UTC, 1969-07-20 20:17:40 becomes -14182940. The
  // same value then goes in as access time and as modification time, with zero nanoseconds, so the
  // comparison can be exact to the second.
  const std::time_t t = std::mktime(&tm);
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

// A fresh folder per test, removed afterwards; also restores the working folder.
class PlatformTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The counter keeps the tests of one process apart and the process id keeps parallel runs
    // apart, giving names that end in "-4321-0", "-4321-1" and so on. A process id can come round
    // again, so leftovers under the same name are removed before the folder is made.
    static int serial = 0;
#ifdef _WIN32
    const auto pid = GetCurrentProcessId();
#else
    const auto pid = ::getpid();
#endif
    dir_ = fs::temp_directory_path() /
           ("sequora-platform-" + std::to_string(pid) + "-" + std::to_string(serial++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    savedCwd_ = fs::current_path();
  }
  void TearDown() override {
    // This comes before the removal because a test may have moved into dir_. Windows does not
    // delete a process's working folder, and elsewhere the next test's current_path() would fail
    // in a folder that is gone.
    fs::current_path(savedCwd_);
    std::error_code ignored;  // a failed test may leave entries that cannot be removed
#ifndef _WIN32
    // Gives the owner full rights back, on top of what is set, so that entries a test has closed
    // off can be reached and removed. A dangling link makes the call fail, and the error goes into
    // the ignored code.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
#endif
    fs::remove_all(dir_, ignored);
  }

  // Joins text only and creates nothing. The name goes in unchanged, so a test can ask for names
  // that do not exist or that hold a wildcard. This helper and the two below are public and const
  // because the PathCase functions call them through a const PlatformTest&.
  std::string Path(const std::string& name) const { return Utf8(dir_) + kSep + name; }
  std::string Write(const std::string& name, const std::string& content = {}) const {
    const std::string path = Path(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the path is returned. An existing file of that name is emptied first.
    std::ofstream(fs::path(std::u8string(path.begin(), path.end())), std::ios::binary) << content;
    return path;
  }
  std::string MakeDir(const std::string& name) const {
    const std::string path = Path(name);
    // Makes one level, so the parent must exist. A folder that is already there is accepted
    // quietly, which lets two cases of one test ask for the same name.
    fs::create_directory(fs::path(std::u8string(path.begin(), path.end())));
    return path;
  }

  fs::path dir_;
  fs::path savedCwd_;
};

#ifndef _WIN32
// Sets TZ for one scope (facts are local times) and puts the old zone back.
class ScopedTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. tzset
  // then makes the C library take up the new zone.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    hadOld_ = std::getenv("TZ") != nullptr;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // An unset TZ and an empty one can mean different zones, so the flag decides between restoring
  // the text and removing the variable. The text alone could not tell the two apart.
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
  // A plain function pointer takes only lambdas without captures, so the fixture comes in as the
  // argument.
  std::string (*make)(const PlatformTest&);  // the path to query, after making what it needs
  std::int32_t attributes;                   // expected; kAnyFile: a file with no D bit
  std::int64_t size;
  bool hasTime;
  std::int32_t checkOpen;
};
// Serves as a marker in the table and is never compared with real attributes. An exact value would
// not hold on both systems: Windows usually sets the archive bit on a new file, while the POSIX
// backend reports 0 for a plain one. It must differ from -1, which stands for nothing at the path.
constexpr std::int32_t kAnyFile = -2;

TEST_F(PlatformTest, FactsAndOpenCheckFollowWhatThePathNames) {
  // The cases share one folder and run in order, so "pics" already exists when the second case
  // asks for it. Where nothing is found, the expected size is 0 and there is no time.
  const PathCase cases[] = {
      {"folder", [](const PlatformTest& t) { return t.MakeDir("pics"); },
       kAttrDirectory, 0, false, 0},
      {"folder given with a trailing separator",
       [](const PlatformTest& t) { return t.MakeDir("pics") + kSep; },
       kAttrDirectory, 0, false, 0},
      {"file", [](const PlatformTest& t) { return t.Write("a.txt", "hello"); },
       kAnyFile, 5, true, 0},
      {"empty file", [](const PlatformTest& t) { return t.Write("e.txt"); },
       kAnyFile, 0, true, 0},
      {"missing path", [](const PlatformTest& t) { return t.Path("none.txt"); },
       -1, 0, false, 2},
      {"inside a missing folder",
       [](const PlatformTest& t) { return t.Path("nodir") + kSep + "x.txt"; },
       -1, 0, false, 2},
      {"file given with a trailing separator",
       [](const PlatformTest& t) { return t.Write("f.txt", "x") + kSep; },
       -1, 0, false, 2},
      {"wildcards never match another file",
       [](const PlatformTest& t) {
         // With this file present, a lookup that treats the name as a search pattern would find
         // abc.txt and report 3 bytes instead of nothing.
         t.Write("abc.txt", "abc");
         return t.Path("a?c.txt");
       },
       -1, 0, false, 2},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make(*this);
    const TFileFacts facts = ReadFileFacts(path);
    if (c.attributes == kAnyFile) {
      EXPECT_NE(facts.Attributes, -1);
      EXPECT_EQ(facts.Attributes & kAttrDirectory, 0);
    } else if (c.attributes == -1) {
      EXPECT_EQ(facts.Attributes, -1);
    } else {
      // Compares the folder and read-only bits alone, so other bits the system may set on a folder
      // do not fail the case.
      EXPECT_EQ(facts.Attributes & (kAttrDirectory | kAttrReadOnly), c.attributes);
    }
    EXPECT_EQ(facts.Size, c.size);
    EXPECT_EQ(facts.Time.has_value(), c.hasTime);
    // Holds for the missing paths as well: absence shows in Attributes, while ReadError is kept
    // for something that is there but cannot be read.
    EXPECT_FALSE(facts.ReadError);
    EXPECT_EQ(CheckOpen(path), c.checkOpen);
  }
}

TEST_F(PlatformTest, SizeBeyond32BitsIsExact) {
  const std::string path = Write("big.bin");
  // 3 GiB is above the signed 32-bit limit of 2147483647; cut to such a type it would read
  // -1073741824. The LL suffix makes the product 64-bit, since the same factors as int would
  // overflow.
  constexpr std::int64_t kSize = 3LL * 1024 * 1024 * 1024;
#ifdef _WIN32
  // Extended through the system so that Wine truncates the file (sparse) rather than the C
  // library writing 3 GiB of zeros.
  {
    // Opened with no sharing, so the handle must be closed before the facts are read, or the file
    // would count as locked. The enclosing block sees to that.
    const UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end{};
    end.QuadPart = kSize;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
#else
  // Extends the file without writing data, so file systems with sparse files store next to
  // nothing.
  fs::resize_file(path, kSize);
#endif
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Size, 3221225472LL);
  EXPECT_FALSE(facts.ReadError);
  EXPECT_EQ(CheckOpen(path), 0);
}

// Last-write times come back as the local wall-clock time, exactly, in any year: before the
// DOS range (1975), before the Unix epoch (1969), at midnight and after 2107.
TEST_F(PlatformTest, LastWriteTimeIsExactLocalTimeInAnyYear) {
  const TLocalTime times[] = {
      {1975, 6, 15, 13, 45, 31}, {1969, 7, 20, 20, 17, 40}, {2026, 12, 15, 0, 0, 0}, {2150, 1, 1, 12, 0, 59}};
#ifdef _WIN32
  const char* zones[] = {"Wine's own zone"};
#else
  // A zone east of UTC catches a backend that reports UTC instead of local time.
  const char* zones[] = {"UTC", "<+0530>-5:30"};
#endif
  for (const char* zone : zones) {
#ifndef _WIN32
    // Lives for one round of the loop and must come before both the setting and the reading of the
    // time, since each converts with the current zone.
    ScopedTimeZone scopedZone(zone);
#endif
    for (const TLocalTime& time : times) {
      // In the +0530 zone, midnight on 2026-12-15 is 18:30 UTC on the 14th, so a backend that
      // skipped the conversion would get even the day wrong.
      SCOPED_TRACE(std::string(zone) + " " + FormatIsoDateTime(time));
      // Writing the file anew gives it the present time, so a stamp left by the round before
      // cannot make this one pass.
      const std::string path = Write("t.txt", "x");
      SetLocalWriteTime(path, time);
      const TFileFacts facts = ReadFileFacts(path);
      ASSERT_TRUE(facts.Time.has_value());
      EXPECT_EQ(*facts.Time, time);
    }
  }
}

// The path is used as given: relative to the working folder, and on Windows drive-relative.
TEST_F(PlatformTest, RelativePathsResolveAgainstTheWorkingFolder) {
  Write("photo.jpg", "1234");
  fs::current_path(dir_);
  std::vector<std::string> paths = {"photo.jpg"};
#ifdef _WIN32
  // Without a separator after the colon the name is looked up in that drive's current folder, not
  // in its root. This finds the file because the working folder was set to dir_ above.
  paths.push_back(Utf8(dir_.root_name()) + "photo.jpg");  // "C:photo.jpg"
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const TFileFacts facts = ReadFileFacts(path);
    EXPECT_EQ(facts.Size, 4);
    EXPECT_FALSE(facts.ReadError);
    EXPECT_EQ(CheckOpen(path), 0);
  }
  // A TSysError tests as true on failure, so ASSERT_FALSE means the rename worked. back() picks
  // the drive-relative form on Windows and the plain name elsewhere. The new name is relative too,
  // so it must land in the same folder.
  ASSERT_FALSE(RenameNoReplace(paths.back(), "renamed.jpg"));
  EXPECT_EQ(ReadAll(Path("renamed.jpg")), "1234");
}

// Paths of 260 characters and more work for facts, the open check and renaming.
TEST_F(PlatformTest, LongPathsWork) {
  std::string folder = Utf8(dir_);
  // Each round adds a separator and 40 letters and creates that one level, because the system
  // calls do not make parents. Starting from 40 characters, seven rounds give 327. Single names
  // stay short, so only the whole path is long.
  while (folder.size() < 300) {
    folder += kSep + std::string(40, 'd');
#ifdef _WIN32
    // The prefix lifts the usual path length limit for this raw call. The backend later gets the
    // path without it and has to manage the length itself.
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Widen(folder)).c_str(), nullptr));
#else
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
#endif
  }
  const std::string file = folder + kSep + "long.txt";
#ifdef _WIN32
  {
    const UniqueHandle handle(CreateFileW((L"\\\\?\\" + Widen(file)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(handle.Get(), "abc", 3, &written, nullptr));
  }
#else
  std::ofstream(file) << "abc";
#endif
  std::vector<std::string> forms = {file};
#ifdef _WIN32
  std::string slashed = file;
  // The long-path prefix switches off the system's own conversion of slashes, so a long path
  // written with forward slashes is a case of its own.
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

TEST_F(PlatformTest, AttributesAreTheSystemsOwnBits) {
  const std::string path = Write("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes, static_cast<std::int32_t>(GetFileAttributesW(Widen(path).c_str())));
  EXPECT_EQ(facts.Attributes & (kAttrReadOnly | kAttrHidden), kAttrReadOnly | kAttrHidden);
  EXPECT_FALSE(facts.ReadError);
  // Takes the read-only bit away again, as it may keep TearDown from deleting the file; the loop
  // there that restores permissions is not built on Windows.
  SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Utf16Test, RoundTripsAndReplacesInvalidBytes) {
  // 0xFF can never start a UTF-8 sequence, and 0xC3 at the end lacks its second byte; each comes
  // back as the replacement character, EF BF BD. The literal "a\xFF" "b" is split because the b
  // would otherwise be read as a further hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg", "caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg"},  // beyond the BMP too
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"x\xC3", "x\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Narrow(Widen(in)), out) << testing::PrintToString(in);
  // A character beyond the BMP takes a surrogate pair in UTF-16, hence two units for four UTF-8
  // bytes.
  EXPECT_EQ(Widen("\xF0\x9F\x93\xB7").size(), 2u);
}

TEST_F(PlatformTest, FileLockedByAnotherHandleIsUnreadable) {
  const std::string path = Write("locked.txt", "secret");
  // Share mode 0 refuses other opens for data as long as the handle lives, so it has to stay open
  // across both queries. Attributes and time must still come through; only the size falls back to
  // 0.
  const UniqueHandle lock(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
TEST_F(PlatformTest, DotNamesAreHiddenAndNothingElseIsInvented) {
  const std::string hidden = Write(".profile", "x");
  const std::string plain = Write("plain.txt", "x");
  const std::string hiddenDir = MakeDir(".cache");
  EXPECT_EQ(ReadFileFacts(hidden).Attributes, kAttrHidden);
  EXPECT_EQ(ReadFileFacts(plain).Attributes, 0);
  EXPECT_EQ(ReadFileFacts(hiddenDir).Attributes, kAttrHidden | kAttrDirectory);
  // The trailing slash must not hide the dot name: the last real component decides.
  EXPECT_EQ(ReadFileFacts(hiddenDir + "/").Attributes, kAttrHidden | kAttrDirectory);
  fs::current_path(dir_);
  // "." and ".." start with a dot too, but they stand for folders and are not hidden names.
  EXPECT_EQ(ReadFileFacts(".").Attributes, kAttrDirectory);
  EXPECT_EQ(ReadFileFacts("..").Attributes, kAttrDirectory);
}

// Travels through a pipe as raw bytes, so it may hold plain values only. A string or a pointer
// would mean nothing in the other process.
struct ProbeResult {
  std::int32_t attributes;
  bool readError;
  std::int64_t size;
  std::int32_t checkOpen;
};

ProbeResult Probe(const std::string& path) {
  const TFileFacts facts = ReadFileFacts(path);
  return {facts.Attributes, facts.ReadError, facts.Size, CheckOpen(path)};
}

// Permission checks do not apply to root, so as root the probe runs in a child process that
// has become the unprivileged user "nobody".
ProbeResult ProbeAsUnprivilegedUser(const std::string& path) {
  if (::geteuid() != 0) return Probe(path);
  int ends[2];
  // The all-zero result matches no row of the permissions test, as each of them expects either a
  // read error or a size of 4, so a failed pipe cannot pass unnoticed.
  if (::pipe(ends) != 0) return {};
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  const pid_t child = ::fork();
  if (child == 0) {
    readEnd.Reset();
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. _exit ends the child without running the exit handlers or flushing the buffers it
    // inherited from the test program.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const ProbeResult result = Probe(path);
    const bool written = ::write(writeEnd.Get(), &result, sizeof result) == sizeof result;
    ::_exit(written ? 0 : 1);
  }
  // The parent gives up its own write end before reading. Otherwise, if the child died without
  // writing, read would wait forever, as end of file comes only once no write end is open.
  writeEnd.Reset();
  ProbeResult result{};
  const bool read = ::read(readEnd.Get(), &result, sizeof result) == sizeof result;
  int status = 0;
  ::waitpid(child, &status, 0);
  // EXPECT rather than ASSERT, since the function returns a value. Exit code 2 means the child
  // could not change its user, 1 that the result was not written whole.
  EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged probe failed";
  return result;
}

TEST_F(PlatformTest, PermissionsGiveReadOnlyAndUnreadable) {
  // The unprivileged child is neither owner nor in the group, and needs the execute bit to pass
  // through the folder to a file whose name it knows.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The modes treat owner, group and others alike for reading, because a normal user probes as the
  // owner and the child as one of the others. The read-only bit depends on write permission alone:
  // a file with no rights has it, a write-only file does not, though both are unreadable.
  struct {
    const char* name;
    fs::perms perms;
    ProbeResult expected;
  } const cases[] = {
      {"readonly.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       {kAttrReadOnly, false, 4, 0}},
      {"unreadable.txt", fs::perms::none, {kAttrReadOnly, true, 0, 103}},
      {"writeonly.txt", fs::perms::all & ~(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read),
       {0, true, 0, 103}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, "data");
    // The mode is narrowed after the content is written, as a file without write permission could
    // not be filled by a normal user.
    fs::permissions(path, c.perms);
    const ProbeResult result = ProbeAsUnprivilegedUser(path);
    EXPECT_EQ(result.attributes, c.expected.attributes);
    EXPECT_EQ(result.readError, c.expected.readError);
    EXPECT_EQ(result.size, c.expected.size);
    EXPECT_EQ(result.checkOpen, c.expected.checkOpen);
  }
}

// A FIFO with no writer would block an open for reading forever; facts and the check must
// answer at once (a hang fails by the test timeout).
TEST_F(PlatformTest, FifoIsNeverOpened) {
  const std::string path = Path("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes & kAttrDirectory, 0);
  EXPECT_FALSE(facts.ReadError);
  EXPECT_EQ(facts.Size, 0);
  EXPECT_TRUE(facts.Time.has_value());
  EXPECT_EQ(CheckOpen(path), 0);
}

// A link whose target is gone is still a name in the folder that can be renamed.
TEST_F(PlatformTest, DanglingLinkIsAnUnreadableFile) {
  const std::string path = Path("dangling");
  ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
  const TFileFacts facts = ReadFileFacts(path);
  EXPECT_EQ(facts.Attributes, 0);
  EXPECT_TRUE(facts.ReadError);
  // The two answers differ on purpose: the facts describe the name, which is there, while the open
  // check follows the link and gives the same 2 as for a missing path.
  EXPECT_EQ(CheckOpen(path), 2);
  ASSERT_FALSE(RenameNoReplace(path, Path("moved")));
  EXPECT_EQ(ReadFileFacts(Path("moved")).Attributes, 0);
}

#endif

// ---- Renaming without replacing --------------------------------------------------------------

TEST_F(PlatformTest, RenameMovesFilesAndFoldersButNeverReplaces) {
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
    // Each case starts from the same set of files, so no case depends on what an earlier one
    // renamed.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakeDir("sub");
    Write("a.txt", "A");
    Write("photo.JPG", "P");
    Write("keep1.txt", "one");
    Write("keep2.txt", "two");
#ifndef _WIN32
    Write("KEEP1.txt", "ONE");
#endif
    // An empty string stands for a missing source. That is unambiguous because the files made
    // above all have content and a folder reads as "<folder>".
    const std::string before = Exists(Path(c.from)) ? ReadAll(Path(c.from)) : "";
    const bool targetExisted = Exists(Path(c.to));
    const std::string targetBefore = targetExisted ? ReadAll(Path(c.to)) : "";
    const TSysError error = RenameNoReplace(Path(c.from), Path(c.to));
    EXPECT_EQ(!error, c.succeeds) << error.Message;
    if (c.succeeds) {
      EXPECT_EQ(error.Code, 0);
      EXPECT_TRUE(error.Message.empty());
      EXPECT_EQ(ReadAll(Path(c.to)), before);
      // Lists the folder to see the exact spelling. Where case is ignored, asking for photo.JPG
      // would still find photo.jpg, and a rename that changed nothing would look like a success.
      const auto names = [this] {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(dir_)) list.push_back(Utf8(entry.path().filename()));
        return list;
      }();
      EXPECT_NE(std::find(names.begin(), names.end(), c.to), names.end());
      EXPECT_EQ(std::find(names.begin(), names.end(), c.from), names.end());
    } else {
      EXPECT_NE(error.Code, 0);
      EXPECT_FALSE(error.Message.empty());
      // A failed rename must leave both ends alone: no new target appears, and an existing target
      // or source keeps its content.
      EXPECT_EQ(Exists(Path(c.to)), targetExisted);
      if (targetExisted) {
        EXPECT_EQ(ReadAll(Path(c.to)), targetBefore);
      }
      if (!before.empty()) {
        EXPECT_EQ(ReadAll(Path(c.from)), before);
      }
    }
  }
}

#ifndef _WIN32
// The fallback for file systems without RENAME_NOREPLACE, called directly.
TEST_F(PlatformTest, LinkRenameMovesFilesOnlyAndNeverReplaces) {
  const std::string a = Write("a.txt", "A");
  const std::string b = Write("b.txt", "B");
  const std::string sub = MakeDir("sub");

  EXPECT_EQ(LinkRename(a, b).Code, EEXIST);
  EXPECT_EQ(ReadAll(a), "A");
  EXPECT_EQ(ReadAll(b), "B");

  EXPECT_NE(LinkRename(sub, Path("sub2")).Code, 0);
  EXPECT_TRUE(fs::is_directory(sub));

  ASSERT_FALSE(LinkRename(a, Path("c.txt")));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ReadAll(Path("c.txt")), "A");
  // A hard link gives the file a second name for a moment. A count of 1 shows that the old name
  // was removed and not left beside the new one.
  EXPECT_EQ(fs::hard_link_count(Path("c.txt")), 1u);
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
    // Stops here on an empty text, because back() on an empty string is undefined. Windows message
    // texts normally end in a line break, which is why both of its characters are checked.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_NE(text.back(), ' ');
  }
}

// ---- Collation -----------------------------------------------------------------------------

class CollationTest : public ::testing::Test {
 protected:
#ifndef _WIN32
  // ICU brings its own locale data, so the order does not depend on the machine's locales.
  void SetUp() override { SetCollationLocale("en_US"); }
  // The chosen locale outlasts the call, so it is reset for the tests that follow.
  void TearDown() override { SetCollationLocale(""); }
#endif
};

// Reduces a comparison result to -1, 0 or 1, since only the sign of such a result carries meaning:
// 7 and 1 must count as equal.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST_F(CollationTest, WordSortOrdersNames) {
  const std::pair<std::string, std::string> ordered[] = {
      {"", "a"},           {"", "-"},           {"a", "B"},           {"A", "b"},
      {"a", "A"},          {"10", "9"},         {"1", "10"},          {"a.txt", "a1.txt"},
      {"b.txt", "ba.txt"}, {"coop", "cop"},     {"co-op", "cop"},     {"col", "co-op"},
      {"photo.jpg", "photo.JPG"}, {"\xC3\xA9t\xC3\xA9", "Zebra"}};  // accents do not send "été" last
  // Each pair is tried in both directions, so a comparison that gives the same answer either way
  // fails. The keys must show the same order under plain byte comparison.
  for (const auto& [a, b] : ordered) {
    SCOPED_TRACE(a + " < " + b);
    EXPECT_LT(CompareNames(a, b), 0);
    EXPECT_GT(CompareNames(b, a), 0);
    EXPECT_LT(CollationKey(a), CollationKey(b));
  }
}

TEST_F(CollationTest, HyphenatedWordsStayNextToTheirPlainForm) {
  std::vector<std::string> names = {"cop", "coop", "col", "co-op", "coo", "coops"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CollationKey(a) < CollationKey(b); });
  const auto coop = std::find(names.begin(), names.end(), "coop") - names.begin();
  const auto coOp = std::find(names.begin(), names.end(), "co-op") - names.begin();
  // Either of the two may come first; they only have to be neighbours, with "coo" and "coops" in
  // the list as names that could slip between them.
  EXPECT_EQ(std::abs(coop - coOp), 1) << testing::PrintToString(names);
  EXPECT_EQ(std::abs(Sign(CompareNames("can't", "cant"))), 1);
  EXPECT_LT(CompareNames("can", "can't"), 0);
  EXPECT_LT(CompareNames("can't", "canto"), 0);
}

// Distinct names never compare equal (rows must have a stable order), invalid UTF-8 included,
// and keys agree with the comparison.
TEST_F(CollationTest, DistinctNamesDifferAndKeysAgreeWithComparison) {
  // The bytes FF and FE and the real replacement character would become one and the same text
  // after a lossy conversion, so the comparison has to look further to keep them apart.
  const std::vector<std::string> names = {"", "a", "A", "co-op", "coop", "a b", "ab", "\xFF", "\xFE",
                                          "\xEF\xBF\xBD", "x\xC3", "x", "10", "9", "\xC3\xA9", "e"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      SCOPED_TRACE(testing::PrintToString(a) + " vs " + testing::PrintToString(b));
      const int compared = Sign(CompareNames(a, b));
      const std::string keyA = CollationKey(a);
      const std::string keyB = CollationKey(b);
      EXPECT_EQ(compared, Sign(keyA.compare(keyB)));
      // The loops also pair each name with itself, so this checks both directions: equal names
      // give 0, and nothing else does.
      EXPECT_EQ(compared == 0, a == b);
    }
  }
}

#ifndef _WIN32
TEST(CollationLocaleTest, PosixNamesBecomeIcuLocales) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en_US"}, {"de_DE.utf8@euro", "de_DE"}, {"sv_SE", "sv_SE"},
      {"C", "root"},           {"POSIX", "root"},            {"C.UTF-8", "root"}, {"", "root"}};
  for (const auto& [posix, icu] : cases) EXPECT_EQ(IcuLocaleFromPosix(posix), icu) << posix;
}

// The collator follows LC_COLLATE unless told otherwise: Swedish puts "ä" after "z".
TEST(CollationLocaleTest, LocaleChangesTheOrder) {
  SetCollationLocale("sv_SE");
  EXPECT_LT(CompareNames("z", "\xC3\xA4"), 0);
  // The same two names change places between the locales, which shows that the second call really
  // replaces the first collator. German sorts "ä" with "a".
  SetCollationLocale("de_DE");
  EXPECT_LT(CompareNames("\xC3\xA4", "z"), 0);
  SetCollationLocale("");
}
#endif

// ---- Date-time text --------------------------------------------------------------------------

TEST(DateTimeTextTest, ShortDateThenLongTimeUnlessMidnight) {
#ifdef _WIN32
  // The user's formats belong to Wine's (or the machine's) locale: compare with the system's
  // own pieces and check the midnight rule exactly.
  auto date = [](const SYSTEMTIME& st) {
    wchar_t text[128];
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr);
    return Narrow(text);
  };
  auto clock = [](const SYSTEMTIME& st) {
    wchar_t text[128];
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, text, 128);
    return Narrow(text);
  };
  // The third field of SYSTEMTIME is the day of the week, counted from Sunday as 0; the 2 is the
  // Tuesday on which 2026-12-15 falls.
  const SYSTEMTIME morning{2026, 12, 2, 15, 9, 30, 0, 0};
  const SYSTEMTIME midnight{2026, 12, 2, 15, 0, 0, 0, 0};
  EXPECT_EQ(FormatDateTime({2026, 12, 15, 9, 30, 0}), date(morning) + " " + clock(morning));
  EXPECT_EQ(FormatDateTime({2026, 12, 15, 0, 0, 0}), date(midnight));
  // One second past midnight is enough to bring the time back, so the rule looks at the seconds as
  // well as at hour and minute.
  EXPECT_NE(FormatDateTime({2026, 12, 15, 0, 0, 1}), date(midnight));
  // Outside the years the system's formats take, the text is ISO-like.
  EXPECT_EQ(FormatDateTime({1500, 1, 2, 3, 4, 5}), "1500-01-02 03:04:05");
  EXPECT_EQ(FormatDateTime({1500, 1, 2, 0, 0, 0}), "1500-01-02");
#else
  // Copied into a string because a later setlocale call may overwrite the text it returned. The
  // "C" locale then fixes the format, so the expected texts hold on any machine.
  const std::string saved = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, "C");
  const std::pair<TLocalTime, const char*> cases[] = {
      {{2026, 12, 15, 9, 30, 0}, "12/15/26 09:30:00"},
      {{2026, 12, 15, 0, 0, 0}, "12/15/26"},
      {{2026, 12, 15, 0, 0, 1}, "12/15/26 00:00:01"},
      {{1975, 6, 15, 23, 59, 59}, "06/15/75 23:59:59"},
      {{1969, 12, 31, 12, 0, 0}, "12/31/69 12:00:00"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatDateTime(time), text);
  std::setlocale(LC_TIME, saved.c_str());
#endif
}

TEST(DateTimeTextTest, IsoTextKeepsFourDigitsAndTheSign) {
  // Unlike FormatDateTime, midnight keeps its time here. The sign does not count among the four
  // digits, so -44 becomes -0044, and a year of five digits is written in full.
  const std::pair<TLocalTime, const char*> cases[] = {
      {{2026, 12, 15, 9, 30, 0}, "2026-12-15T09:30:00"},
      {{5, 1, 2, 3, 4, 5}, "0005-01-02T03:04:05"},
      {{-44, 3, 15, 12, 0, 0}, "-0044-03-15T12:00:00"},
      {{10000, 1, 1, 0, 0, 0}, "10000-01-01T00:00:00"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatIsoDateTime(time), text);
}

}  // namespace
}  // namespace sequora::platform
