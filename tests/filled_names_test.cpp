// Tests of the run's knowledge of the names it filled itself: which rows are looked for, and the
// lookups through the bit table and the open-addressing table at sizes where they wrap and fill.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/run/FilledNames.h"
#include "support/ListSupport.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// A list of rows with the given old names, in that order, and the new names a run would give
// them; every row in one folder unless `folderOfRow` is changed.
class FilledNamesTest : public ::testing::Test {
 protected:
  void Make(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames) {
    list_.SetSort(TSortKey::Given);
    std::vector<std::string> paths;
    for (const std::string& name : oldNames) paths.push_back(dir_.Write(name));
    AddFiles(list_, paths);
    ASSERT_EQ(list_.Count(), oldNames.size());
    for (const std::string& name : newNames) {
      names_.Text() += name;
      names_.EndName();
    }
    folderOfRow_.assign(oldNames.size(), kFolder);
  }

  static constexpr TFileIdentity kFolder{1, 2, 0};
  TempDir dir_;
  TFileList list_;
  TNewNames names_;
  std::vector<TFileIdentity> folderOfRow_;
};

// "f0007.txt" (with a prefix, "nf0007.txt"): names that sort as they are numbered, in any
// locale.
std::string Numbered(std::size_t i, const char* prefix = "") {
  char name[32];
  std::snprintf(name, sizeof name, "%sf%04u.txt", prefix, static_cast<unsigned>(i));
  return name;
}

TEST_F(FilledNamesTest, OnlyAnEarlierRowsNewNameFillsARowsOldName) {
  // Row 1's new name is row 2's old name (an earlier row fills a later one's name); row 0's old
  // name is taken by row 2, a later row, which cannot have run before row 0 in list order.
  Make({"a", "b", "c"}, {"x", "c", "a"});
  TFilledNames filled(list_, names_, folderOfRow_);
  EXPECT_FALSE(filled.Contains(2, kFolder, "c")) << "row 1 has not run yet";
  filled.Add(0);
  filled.Add(1);
  EXPECT_TRUE(filled.Contains(2, kFolder, "c"));
  filled.Add(2);
  EXPECT_FALSE(filled.Contains(0, kFolder, "a")) << "row 0 is not one to look for";
}

TEST_F(FilledNamesTest, AnotherFolderOrAnotherNameIsNotFilled) {
  Make({"a", "b"}, {"b", "y"});
  const TFileIdentity otherFolder{1, 3, 0};
  folderOfRow_[0] = otherFolder;
  TFilledNames filled(list_, names_, folderOfRow_);
  filled.Add(0);
  EXPECT_FALSE(filled.Contains(1, kFolder, "b")) << "row 0 renamed into another folder";
  EXPECT_TRUE(filled.Contains(1, otherFolder, "b"));
  EXPECT_FALSE(filled.Contains(1, otherFolder, "b2"));
}

TEST_F(FilledNamesTest, OutOfListOrderAnyRowsNewNameFillsARowsOldName) {
  // Row 2's new name is row 0's old name; the other names meet nowhere.
  Make({"a", "b", "c"}, {"x", "y", "a"});
  TFilledNames filled(list_, names_, folderOfRow_, false);
  filled.Add(1);
  EXPECT_FALSE(filled.Contains(0, kFolder, "a")) << "row 2 has not run yet";
  filled.Add(2);  // a run out of list order renamed the last row before the first
  EXPECT_TRUE(filled.Contains(0, kFolder, "a"));
  EXPECT_FALSE(filled.Contains(1, kFolder, "b"));
}

#ifdef _WIN32
TEST_F(FilledNamesTest, NamesThatDifferOnlyInCaseAreOneNameOnWindows) {
  Make({"a.txt", "b.txt"}, {"B.TXT", "z"});
  TFilledNames filled(list_, names_, folderOfRow_);
  filled.Add(0);
  EXPECT_TRUE(filled.Contains(1, kFolder, "b.txt"));
}
#else
TEST_F(FilledNamesTest, NamesThatDifferOnlyInCaseAreTwoNamesOnPosix) {
  Make({"a.txt", "b.txt"}, {"B.TXT", "z"});
  TFilledNames filled(list_, names_, folderOfRow_, false);
  filled.Add(0);
  EXPECT_FALSE(filled.Contains(1, kFolder, "b.txt"));
}
#endif

// A shift by one over many rows: each row's new name is the next row's old name, so every row
// but the first is looked for and found, whichever way the adds and the lookups interleave,
// and however the tables wrap and fill at this size.
TEST_F(FilledNamesTest, AShiftOverManyRowsFindsEveryFilledName) {
  constexpr std::size_t kRows = 300;
  std::vector<std::string> oldNames, newNames;
  for (std::size_t i = 0; i < kRows; ++i) {
    oldNames.push_back(Numbered(i));
    newNames.push_back(Numbered(i + 1));
  }
  Make(oldNames, newNames);
  TFilledNames filled(list_, names_, folderOfRow_);
  for (std::size_t row = 0; row < kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(filled.Contains(row, kFolder, oldNames[row]), row > 0);
    filled.Add(row);
  }
}

// A shift by one renamed from the last row to the first, as a run out of list order may: every
// row but the first is looked for, and each is looked for right after its own rename, when the
// table holds many names but not yet its old one. Hashes that share a bit or a slot must not
// make it look filled; once the row before it has run, it is.
TEST_F(FilledNamesTest, ManyDistinctNamesNeverLookFilled) {
  constexpr std::size_t kRows = 300;
  std::vector<std::string> oldNames, newNames;
  for (std::size_t i = 0; i < kRows; ++i) {
    oldNames.push_back(Numbered(i));
    newNames.push_back(Numbered(i + 1));
  }
  Make(oldNames, newNames);
  TFilledNames filled(list_, names_, folderOfRow_, false);
  for (std::size_t row = kRows; row-- > 0;) {
    filled.Add(row);
    EXPECT_FALSE(filled.Contains(row, kFolder, oldNames[row])) << row;
  }
  for (std::size_t row = 0; row < kRows; ++row) {
    EXPECT_EQ(filled.Contains(row, kFolder, oldNames[row]), row > 0) << row;
  }
}

}  // namespace
}  // namespace sequora::test
