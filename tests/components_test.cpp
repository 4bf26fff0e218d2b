// Tests of the shared types, the error table and the text helpers.
#include <gtest/gtest.h>

#include "components/kcConst.h"
#include "components/kcTypes.h"
#include "components/kcUtils.h"

namespace sequora::test {
namespace {

// Positions count bytes from 1, so 0 is free to mean "not found": "bc" in "abcbc" gives 2, the
// first of two matches. An empty sought text also gives 0, where std::string::find would report a
// match at the start.
TEST(PosText, FindsFirstOccurrenceByExactBytes) {
  struct Case {
    const char* sought;
    const char* searched;
    int expected;
  } cases[] = {
      {" ", "a b c", 2}, {" ", "abc", 0},    {"", "abc", 0},    {"a", "", 0},
      {"A", "abc", 0},   {"bc", "abcbc", 2}, {"abc", "abc", 1}, {"abcd", "abc", 0},
  };
  // EXPECT_EQ doesn't end the test on a mismatch, so later rows still run; the streamed texts tell
  // which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(PosText(c.sought, c.searched), c.expected) << c.sought << " in " << c.searched;
  }
}

// The last dot counts only after the last separator, so "/my.folder/readme" keeps "readme", while
// a leading dot does count and leaves ".profile" empty.
TEST(ExtractNameOnly, DropsFolderAndLastExtension) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"notes", "notes"},
      {"archive.tar.gz", "archive.tar"},
      {"report.", "report"},
      {".profile", ""},
      {"", ""},
#ifdef _WIN32
      {"C:\\Photos\\img 01.JPG", "img 01"},
      {"C:file.txt", "file"},
      {"C:\\My.Folder\\readme", "readme"},
      {"C:\\Users\\.profile", ""},
      {"C:\\Photos\\", ""},
      {"C:/Photos/img.JPG", "img"},  // Windows file calls take / as a separator too
#else
      // Only '/' separates on POSIX: '\' and ':' are ordinary characters of a name.
      {"/photos/img 01.JPG", "img 01"},
      {"/my.folder/readme", "readme"},
      {"/home/u/.profile", ""},
      {"/photos/", ""},
      {"C:file.txt", "C:file"},
      {"a\\b.c\\d", "a\\b"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractNameOnly(c.path), c.expected) << c.path;
}

// Lookup goes by exact code, not by range: 103 lies between the listed 101 and 106 yet gets the
// generic text with its number.
TEST(IOErrorText, TableTextsAndGenericFallback) {
  struct Case {
    std::int32_t code;
    const char* expected;
  } cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {0, "I/O error 0"},
      {32, "I/O error 32"},
      {103, "I/O error 103"},
      {-1, "I/O error -1"},
  };
  for (const Case& c : cases) EXPECT_EQ(IOErrorText(c.code), c.expected) << c.code;
}

TEST(THKEY, NamesRoundTripInOrdinalOrder) {
  // The index is the enumerator's ordinal, so this order must match THKEY's.
  const char* names[] = {"HKeyClassesRoot", "HKeyCurrentConfig", "HKeyCurrentUser",
                         "HKeyDynData",     "HKeyLocalMachine",  "HKeyUsers"};
  static_assert(sizeof(THKEY) == 1);
  for (int i = 0; i < 6; ++i) {
    const auto key = static_cast<THKEY>(i);
    EXPECT_EQ(THKEYName(key), names[i]);
    EXPECT_EQ(THKEYFromName(names[i]), key);
  }
  // Only the enumerator spelling is accepted; the Windows API spelling yields no value.
  EXPECT_EQ(THKEYFromName("HKEY_CURRENT_USER"), std::nullopt);
}

}  // namespace
}  // namespace sequora::test
