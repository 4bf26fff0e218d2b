// Tests of the entry list: facts of a path, sorted insertion, the Count write, deletion.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/TempDir.h"
#include "core/list/FileList.h"
#include "core/list/ListNames.h"

#ifndef _WIN32
#include "platform/posix/CollationLocale.h"
#endif

namespace sequora::test {
namespace {

std::vector<std::string> OldNames(const TFileList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Row(i).OldName);
  return names;
}

TEST(SplitPath, FolderKeepsItsDelimiter) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"name.txt", "", "name.txt"},
#ifdef _WIN32
      {"C:\\Photos\\a.jpg", "C:\\Photos\\", "a.jpg"},
      {"C:photo.jpg", "C:", "photo.jpg"},
      {"C:\\Photos\\", "C:\\Photos\\", ""},
      {"C:/Photos/a.jpg", "C:/Photos/", "a.jpg"},
#else
      {"/photos/a.jpg", "/photos/", "a.jpg"}, {"/photos/", "/photos/", ""},
      {"C:photo.jpg", "", "C:photo.jpg"},     {"dir/a\\b.jpg", "dir/", "a\\b.jpg"},
#endif
  };
  for (const Case& c : cases) {
    const TPathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.Folder, c.folder) << c.path;
    EXPECT_EQ(parts.Name, c.name) << c.path;
  }
}

TEST(AttributeLetters, FixedOrderOneLetterPerBit) {
  EXPECT_EQ(AttributeLetters(0x01 | 0x20), "RA");
  EXPECT_EQ(AttributeLetters(0x04 | 0x02 | 0x20), "ASH");
  EXPECT_EQ(AttributeLetters(-1), "RASHDV");
  EXPECT_EQ(AttributeLetters(0x80 | 0x100), "");
}

class FileListTest : public ::testing::Test {
 protected:
  // Paths "n000" to "n<count-1>" in the folder, shuffled (7919 is prime to every count used).
  std::vector<std::string> ShuffledPaths(int count) const {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "n%03d", (i * 7919) % count);
      paths.push_back(dir_ / name);
    }
    return paths;
  }
  TempDir dir_;
  TFileList list_;
};

TEST_F(FileListTest, RowsFollowSortedOldNamesNotAddOrder) {
  AddFile(list_, dir_.Write("b.txt"));
  AddFile(list_, dir_.Write("a.txt"));
  ASSERT_EQ(OldNames(list_), (std::vector<std::string>{"a.txt", "b.txt"}));
  list_.Options.BaseName = "";
  list_.Options.Separator = "-";
  EXPECT_EQ(ComposeNewName(list_, 0), "1_of_2-a.txt");
  EXPECT_EQ(ComposeNewName(list_, 1), "2_of_2-b.txt");
}

TEST_F(FileListTest, BatchIsSortedOnceAndCountWrittenWithRowCount) {
  list_.Options.Count = "0";
  AddFiles(list_, {dir_.Write("c.txt"), dir_.Write("9.txt"), dir_.Write("10.txt")});
  EXPECT_EQ(OldNames(list_), (std::vector<std::string>{"10.txt", "9.txt", "c.txt"}));
  EXPECT_EQ(list_.Options.Count, "3");

  list_.Options.Count = "100";  // typed by the user; the next add writes over it
  AddFiles(list_, {dir_.Write("b.txt"), dir_.Write("a.txt")});
  EXPECT_EQ(OldNames(list_),
            (std::vector<std::string>{"10.txt", "9.txt", "a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(list_.Options.Count, "5");

  AddFile(list_, dir_.Write("d.txt"));
  EXPECT_EQ(list_.Options.Count, "6");
}

TEST_F(FileListTest, ShuffledBatchesMergeIntoOneSortedList) {
  // Names "n000" to "n299" added in three shuffled batches come out in order, whatever cycles
  // the batches' permutations have.
  const std::vector<std::string> paths = ShuffledPaths(300);
  AddFiles(list_, {paths.begin(), paths.begin() + 100});
  AddFiles(list_, {paths.begin() + 100, paths.begin() + 250});
  AddFiles(list_, {paths.begin() + 250, paths.end()});
  ASSERT_EQ(list_.Count(), 300u);
  for (std::size_t i = 0; i < list_.Count(); ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "n%03zu", i);
    ASSERT_EQ(list_.Row(i).OldName, name);
  }
}

// A plan lets go of the sort keys once its rows are in; a later batch makes them again and
// merges in order, and deleting most rows (which rebuilds the buffers) keeps the rest in order.
TEST_F(FileListTest, BatchesAfterTheKeysWereLetGoStillMergeInOrder) {
  const std::vector<std::string> paths = ShuffledPaths(200);
  AddFiles(list_, {paths.begin(), paths.begin() + 120});
  list_.ReleaseSortKeys();
  AddFiles(list_, {paths.begin() + 120, paths.end()});
  std::vector<std::size_t> odd;
  for (std::size_t i = 1; i < 200; i += 2) odd.push_back(i);
  odd.push_back(0);
  list_.Delete(odd);
  ASSERT_EQ(list_.Count(), 99u);
  for (std::size_t i = 0; i < list_.Count(); ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "n%03zu", 2 * i + 2);
    ASSERT_EQ(list_.Row(i).OldName, name);
  }
}

// A list of ASCII names may sort by short keys; a later batch with another name must still merge
// into one order with the rows already there.
TEST_F(FileListTest, AsciiNamesAndOthersSortInOneOrder) {
  AddFiles(list_, {dir_.Write("Zebra"), dir_.Write("apple"), dir_.Write("Apple"), dir_.Write("b")});
  AddFiles(list_, {dir_.Write("\xC3\xA9t\xC3\xA9"), dir_.Write("ant"), dir_.Write("c")});
  EXPECT_EQ(OldNames(list_), (std::vector<std::string>{"ant", "apple", "Apple", "b", "c",
                                                       "\xC3\xA9t\xC3\xA9", "Zebra"}));
  AddFiles(list_, {dir_.Write("d"), dir_.Write("ab")});
  EXPECT_EQ(OldNames(list_), (std::vector<std::string>{"ab", "ant", "apple", "Apple", "b", "c", "d",
                                                       "\xC3\xA9t\xC3\xA9", "Zebra"}));
}

// Names alike in their first dozen key bytes are told apart by the rest of their keys, then by
// their bytes: one batch (sorted before its keys are kept) gives the order that adding them one
// at a time (each merged by the kept keys) gives.
TEST_F(FileListTest, NamesAlikeBeyondTheKeyPrefixSortAsWhenAddedOneByOne) {
  const std::vector<std::string> names{"holiday-photo-2024-b.jpg", "Holiday-Photo-2024-a.jpg",
                                       "holiday photo 2024 a.jpg", "holidayphoto2024a.jpg",
                                       "holiday-photo-2024-a.jpg", "holiday'photo-2024-a.jpg",
                                       "holiday-photo-2024-A.jpg", "holiday-photo-2024.jpg"};
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(dir_.Write(name));
  AddFiles(list_, paths);
  TFileList oneByOne;
  for (const std::string& path : paths) AddFile(oneByOne, path);
  EXPECT_EQ(OldNames(list_), OldNames(oneByOne));
  EXPECT_EQ(list_.Count(), names.size());
}

#ifndef _WIN32
// Where the locale joins ASCII letters (Czech "ch" sorts after "h"), ASCII names keep its order.
TEST_F(FileListTest, AsciiNamesFollowTheLocalesContractions) {
  platform::SetCollationLocale("cs_CZ");
  AddFiles(list_,
           {dir_.Write("chata"), dir_.Write("hrad"), dir_.Write("cesta"), dir_.Write("ida")});
  platform::SetCollationLocale("");
  EXPECT_EQ(OldNames(list_), (std::vector<std::string>{"cesta", "hrad", "chata", "ida"}));
}
#endif

// Natural order compares digit runs as numbers, with the locale's rules for everything else;
// names that are equal as numbers ("7", "007") keep a fixed order by their bytes. Added in two
// batches, so the merge with rows already there follows the same order.
TEST_F(FileListTest, NaturalOrderComparesDigitRunsAsNumbers) {
  const struct {
    const char* Label;
    std::vector<std::string> Added;  // two batches, split in the middle
    std::vector<std::string> Expected;
  } kCases[] = {
      {"PhotosPastNine",
       {"IMG 10.jpg", "IMG 9.jpg", "IMG 100.jpg", "IMG 1.jpg", "IMG 2.jpg"},
       {"IMG 1.jpg", "IMG 2.jpg", "IMG 9.jpg", "IMG 10.jpg", "IMG 100.jpg"}},
      {"LeadingZeros", {"a8", "a007", "a10", "a7"}, {"a007", "a7", "a8", "a10"}},
      {"SeveralRuns", {"v1.10", "v1.9", "v2.1", "v10.0"}, {"v1.9", "v1.10", "v2.1", "v10.0"}},
      {"LongRuns",
       {"n123456789012", "n99999999", "n1000000000", "n2"},
       {"n2", "n99999999", "n1000000000", "n123456789012"}},
      {"LettersStillByLocale", {"b2", "B1", "a10", "a9"}, {"a9", "a10", "B1", "b2"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Label);
    TempDir dir;
    TFileList list;
    list.SetSort(TSortKey::Natural);
    std::vector<std::string> paths;
    for (const std::string& name : c.Added) paths.push_back(dir.Write(name));
    const auto middle = paths.begin() + static_cast<std::ptrdiff_t>(paths.size() / 2);
    AddFiles(list, {paths.begin(), middle});
    AddFiles(list, {middle, paths.end()});
    EXPECT_EQ(OldNames(list), c.Expected);
  }
}

TEST(DigitsAsNumbers, EachRunWritesItsLengthFirst) {
  EXPECT_EQ(DigitsAsNumbers("a10b9"), "a210b19");
  EXPECT_EQ(DigitsAsNumbers("007"), "17");
  EXPECT_EQ(DigitsAsNumbers("000"), "10");
  EXPECT_EQ(DigitsAsNumbers("x123456789"), "x9009123456789");
  EXPECT_EQ(DigitsAsNumbers("no digits"), "no digits");
}

TEST_F(FileListTest, EqualNamesInTwoFoldersKeepTheirAddOrder) {
  const std::string first = dir_.Write("x/same.txt");
  const std::string second = dir_.Write("y/same.txt");
  AddFiles(list_, {second, first});
  AddFile(list_, dir_.Write("z/same.txt"));
  ASSERT_EQ(list_.Count(), 3u);
  EXPECT_EQ(list_.Row(0).Folder, dir_ / "y" + std::string(1, test::fs::path::preferred_separator));
  EXPECT_EQ(list_.Row(1).Folder, dir_ / "x" + std::string(1, test::fs::path::preferred_separator));
  EXPECT_EQ(list_.Row(2).Folder, dir_ / "z" + std::string(1, test::fs::path::preferred_separator));
}

TEST_F(FileListTest, FileFolderMissingAndTrailingSeparatorRows) {
  const std::string file = dir_.Write("data.bin", "12345");
  test::fs::create_directory(dir_.Path() / "sub");
  AddFiles(list_, {file, dir_ / "sub", dir_ / "missing.txt", dir_.FolderText()});

  ASSERT_EQ(list_.Count(), 4u);
  const TFileRow& trailing = list_.Row(0);  // the empty old name sorts first
  EXPECT_EQ(trailing.OldName, "");
  EXPECT_EQ(trailing.Folder, dir_.FolderText());
  EXPECT_EQ(trailing.ImageIndex, kImageFolder);
  EXPECT_FALSE(trailing.ShowsSizeAndTime);

  const TFileRow& data = list_.Row(1);
  EXPECT_EQ(data.OldName, "data.bin");
  EXPECT_EQ(data.ImageIndex, kImageDocument);
  EXPECT_EQ(data.SizeText(), "5");
  EXPECT_FALSE(data.TimeText().empty());
  EXPECT_EQ(data.AttributeText.find('D'), std::string::npos);

  const TFileRow& missing = list_.Row(2);
  EXPECT_EQ(missing.OldName, "missing.txt");
  EXPECT_EQ(missing.AttributeText, "RASHDV");
  EXPECT_EQ(missing.ImageIndex, kImageFolder);
  EXPECT_EQ(missing.SizeText(), "");
  EXPECT_EQ(missing.TimeText(), "");

  const TFileRow& sub = list_.Row(3);
  EXPECT_EQ(sub.ImageIndex, kImageFolder);
  EXPECT_NE(sub.AttributeText.find('D'), std::string::npos);
  EXPECT_EQ(sub.SizeText(), "");
}

// A batch large enough that its facts are read by several threads, a slice each, gets every
// row's own facts, in the list's order (a few files listed over and over, and one missing).
TEST_F(FileListTest, FactsSharedOutAmongThreadsAreEachRowsOwn) {
  const std::vector<std::string> paths = {dir_.Write("a.txt", "1"), dir_.Write("b.txt", "22"),
                                          dir_.Write("c.txt", "333"), dir_ / "missing.txt"};
  TFileList onAdd, inOrder;
  for (std::size_t k = 0; k < TFileList::kSharedLooks + 7; ++k) {
    onAdd.AddToBatch(paths[(k * 7) % paths.size()]);
    inOrder.AddToBatch(paths[(k * 7) % paths.size()], TFileList::TFacts::InOrder);
  }
  onAdd.EndBatch();
  inOrder.EndBatch();
  ASSERT_EQ(inOrder.Count(), onAdd.Count());
  for (std::size_t i = 0; i < onAdd.Count(); ++i) {
    ASSERT_EQ(inOrder.Row(i).OldName, onAdd.Row(i).OldName) << i;
    ASSERT_EQ(inOrder.Size(i), onAdd.Size(i)) << i;
    ASSERT_EQ(inOrder.AccessAtAdd(i), onAdd.AccessAtAdd(i)) << i;
  }
}

// Facts read once the batch is in order are the facts read as each path comes, in every sort
// and when a second batch merges with rows already there; the order needs them first only when
// it is by time or size.
TEST_F(FileListTest, FactsReadInOrderEqualFactsReadOnAdd) {
  std::vector<std::string> first, second;
  for (int k = 0; k < 6; ++k) {
    const std::string path = dir_.Write("f" + std::to_string(5 - k) + ".txt", std::string(k, 'x'));
    test::fs::last_write_time(path, test::fs::last_write_time(path) + std::chrono::hours(k));
    (k % 2 ? second : first).push_back(path);
  }
  first.push_back(dir_.MakeDir("sub"));
  first.push_back(dir_ / "missing.txt");
  second.push_back(dir_.Write("sub/f1.txt", "in a subfolder"));
  for (const TSortKey sort :
       {TSortKey::Name, TSortKey::Natural, TSortKey::Given, TSortKey::Time, TSortKey::Size}) {
    TFileList onAdd, inOrder;
    onAdd.SetSort(sort);
    inOrder.SetSort(sort);
    std::size_t reported = 0;
    for (const auto* batch : {&first, &second}) {
      for (const std::string& path : *batch) {
        onAdd.AddToBatch(path);
        inOrder.AddToBatch(path, TFileList::TFacts::InOrder);
      }
      onAdd.EndBatch();
      inOrder.EndBatch([&](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        reported = done;
      });
    }
    EXPECT_EQ(reported, 0u) << "progress comes every 1,024 rows";
    const std::string label = "sort " + std::to_string(static_cast<int>(sort));
    ASSERT_EQ(inOrder.Count(), onAdd.Count()) << label;
    for (std::size_t i = 0; i < onAdd.Count(); ++i) {
      const TFileRow a = onAdd.Row(i), b = inOrder.Row(i);
      EXPECT_EQ(b.OldName, a.OldName) << label << " row " << i;
      EXPECT_EQ(b.Folder, a.Folder) << label << " row " << i;
      EXPECT_EQ(b.SizeText(), a.SizeText()) << label << " row " << i;
      EXPECT_EQ(b.TimeText(), a.TimeText()) << label << " row " << i;
      EXPECT_EQ(b.AttributeText, a.AttributeText) << label << " row " << i;
      EXPECT_EQ(b.ImageIndex, a.ImageIndex) << label << " row " << i;
      EXPECT_EQ(inOrder.Identity(i), onAdd.Identity(i)) << label << " row " << i;
      EXPECT_EQ(inOrder.Links(i), onAdd.Links(i)) << label << " row " << i;
      EXPECT_EQ(inOrder.AccessAtAdd(i), onAdd.AccessAtAdd(i)) << label << " row " << i;
    }
  }
}

TEST_F(FileListTest, BareNameIsReadRelativeToWorkingFolder) {
  dir_.Write("bare.txt", "abc");
  const auto previous = test::fs::current_path();
  test::fs::current_path(dir_.Path());
  AddFile(list_, "bare.txt");
  test::fs::current_path(previous);
  ASSERT_EQ(list_.Count(), 1u);
  EXPECT_EQ(list_.Row(0).Folder, "");
  EXPECT_EQ(list_.Row(0).SizeText(), "3");
}

TEST_F(FileListTest, DeleteRenumbersWithoutResortingOrTouchingCount) {
  AddFiles(list_, {dir_.Write("a"), dir_.Write("b"), dir_.Write("c"), dir_.Write("d")});
  list_.Options.BaseName = "   ";
  list_.Options.Count = "0";
  list_.Delete({2, 0, 2});
  EXPECT_EQ(OldNames(list_), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(list_.Options.Count, "0");
  EXPECT_EQ(ComposeAllNames(list_), (std::vector<std::string>{"1", "2"}));
}

// A row's name composed when it is shown equals the name the whole list composes for the run,
// for every row: numbering follows the sorted old names across folders and batches, the total
// and the automatic width follow the row count, and deletions renumber.
TEST_F(FileListTest, NamesComposedWhenShownEqualTheWholeListsNames) {
  struct Case {
    const char* what;
    TNamingOptions options;
    std::vector<std::string> names;
  };
  const auto options = [](auto change) {
    TNamingOptions o;
    change(o);
    return o;
  };
  const Case cases[] = {
      {"first-run values, Count as the add wrote it",
       options([](TNamingOptions& o) { o.Count = "5"; }),
       {"1_of_5_-_Unknown.jpg", "2_of_5_-_Unknown.jpg", "3_of_5_-_Unknown.txt",
        "4_of_5_-_Unknown.gz", "5_of_5_-_Unknown"}},
      {"old name bodies, width from the last number",
       options([](TNamingOptions& o) {
         o.StartAt = "6";
         o.Count = "0";
         o.Separator = "-";
         o.BaseName = "";
         o.LowerCaseExt = false;
         o.Spaces = TSpacesState::Checked;
       }),
       {"06-a.jpg", "07-a.jpg", "08-b.TXT", "09-c.Tar.GZ", "10-d"}},
      {"a total beyond the rows, number only",
       options([](TNamingOptions& o) {
         o.Count = "100";
         o.BaseName = "   ";
         o.Spaces = TSpacesState::Unchecked;
       }),
       {"1of100.jpg", "2of100.jpg", "3of100.txt", "4of100.gz", "5of100"}},
      {"zero pad narrower than the numbers",
       options([](TNamingOptions& o) {
         o.StartAt = "998";
         o.Count = "0";
         o.ZeroPad = "3";
         o.Separator = "_";
         o.BaseName = " Trip ";
         o.LowerCaseExt = false;
       }),
       {"998_Trip.jpg", "999_Trip.jpg", "1000_Trip.TXT", "1001_Trip.GZ", "1002_Trip"}},
  };
  // Two folders, two batches, neither in sorted order; a.jpg is in both folders.
  AddFiles(list_, {dir_.Write("two/d"), dir_.Write("one/b.TXT"), dir_.Write("one/a.jpg")});
  AddFiles(list_, {dir_.Write("two/c.Tar.GZ"), dir_.Write("two/a.jpg")});
  ASSERT_EQ(OldNames(list_),
            (std::vector<std::string>{"a.jpg", "a.jpg", "b.TXT", "c.Tar.GZ", "d"}));
  EXPECT_EQ(list_.Row(0).Folder, dir_.FolderText() + "one" + dir_.FolderText().back());
  EXPECT_EQ(list_.Row(1).Folder, dir_.FolderText() + "two" + dir_.FolderText().back());
  ASSERT_EQ(list_.Options.Count, "5");

  const auto expectSame = [this](const std::vector<std::string>& expected) {
    const TNewNames whole = ComposeNames(list_);
    ASSERT_EQ(whole.size(), list_.Count());
    for (std::size_t i = 0; i < list_.Count(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ComposeNewName(list_, i), whole[i]);
      EXPECT_EQ(ComposeNewName(list_, i), expected[i]);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_.Options = c.options;
    expectSame(c.names);
  }

  // Deleting renumbers the rows that stay and narrows the automatic width.
  list_.Options = cases[1].options;
  list_.Delete({0, 2});
  expectSame({"6-a.jpg", "7-c.Tar.GZ", "8-d"});
}

}  // namespace
}  // namespace sequora::test
