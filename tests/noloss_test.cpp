// noloss_test: randomized renaming runs with hostile naming options and interference between
// plan and run (targets made, sources deleted, a listed folder replaced by a link or by another
// folder) and within it (a listed folder renamed by the run itself); after each run no content
// is lost or duplicated, nothing moved out of its folder, and every outcome is true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/list/FileList.h"
#include "core/run/RenameRun.h"
#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/RunSupport.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>

#include "base/WinHandles.h"
#endif

namespace sequora::test {
namespace {

#ifdef _WIN32
constexpr int kCases = 40;  // each file operation costs far more under Wine
#else
constexpr int kCases = 400;
#endif
constexpr std::uint64_t kDefaultSeed = 20261215;

// Every file under `folder`: its path relative to it, '/'-separated -> its content. Links are
// not followed: what they lead to is seen where it lies.
void SnapshotInto(const fs::path& folder, const std::string& prefix,
                  std::map<std::string, std::string>& files) {
  for (const TEntryName& entry : EntriesOf(folder)) {
    const std::string relative = prefix + Utf8(entry.Name);
    std::error_code error;
    if (fs::is_symlink(folder / entry.Name, error)) {
      files[relative] = "<link>";
      continue;
    }
    if (entry.IsFolder) {
      SnapshotInto(folder / entry.Name, relative + "/", files);
    } else {
      files[relative] = ReadBytes(folder / entry.Name).value_or("<unreadable>");
    }
  }
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  SnapshotInto(root, "", files);
  return files;
}

#ifdef _WIN32
// Holds a file open without sharing, as another program can.
TKernelHandle OpenExclusively(const fs::path& path) {
  return TKernelHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}
#endif

// Old names every platform can hold; a case draws a few of them per folder.
const std::vector<std::string> kOldNames = {
    "a.txt",
    "B.TXT",
    "1.txt",
    "2.txt",
    "3",
    "1.JPG",
    "10.txt",
    "notes",
    "Beach Photo.JPG",
    ".hidden",
    "x.tar.GZ",
    "caf\xC3\xA9.txt",
    "2 of 3 - Unknown.txt",
    "1_of_2_-_Unknown.txt",
    "Unknown",
    "0.txt",
    "dir",
    "Folder.D",
#ifndef _WIN32
    "back\\slash.txt",
    "colon:name",
    "trailing.",
    "blank ",
    "bad\xFF\xFE.txt",
    "CON",
    "nul.txt",
#endif
};

// Texts for the Of Text, Seperator Text and Base name fields, friendly and hostile.
const std::vector<std::string> kTexts = {
    "",
    " ",
    "   ",
    " of ",
    " - ",
    "_",
    "-",
    "Unknown",
    "Trip",
    "/",
    "\\",
    "..",
    ".",
    "/../",
    "\\..\\",
    "../",
    "CON",
    "NUL",
    "COM1",
    "LPT9",
    "aux.txt",
    "name.",
    "name ",
    ". ",
    "a:b",
    "*",
    "?",
    "<>",
    "|",
    "\"",
    "\t",
    std::string(200, 'x'),
    std::string(300, 'y'),
    "caf\xC3\xA9",
    "\xF0\x9F\x93\xB7",
#ifndef _WIN32
    "\xFF",  // Windows fields hold UTF-16, so only a Linux name can carry stray bytes
#endif
};

const std::vector<std::string> kNumbers = {
    "",     "0",          "1",           "2",           "9", "-5",  "  3", "12a", "$1F",
    "0x10", "2147483647", "-2147483648", "99999999999", "-", "abc", "255", "300", "2000000000"};

template <typename T>
const T& Pick(std::mt19937_64& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

bool Chance(std::mt19937_64& random, int percent) {
  return std::uniform_int_distribution<int>(0, 99)(random) < percent;
}

// One listed entry: a file, or a folder holding one file. Its content (for a folder: that of
// the file inside it) is unique in the whole case.
struct TEntry {
  std::string Folder;  // the listed folder, relative to the case root
  std::string Name;
  bool IsFolder = false;
  std::string Content;
  bool Deleted = false;  // removed between plan and run on purpose
};

std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Where the content of `entry` lies when the entry has the name `name`.
std::string ContentPath(const TEntry& entry, const std::string& name) {
  return entry.IsFolder ? Join(Join(entry.Folder, name), "inner.bin") : Join(entry.Folder, name);
}

// What the cases exercised, printed once so a change that stops them renaming anything shows.
struct TTally {
  std::size_t Renamed = 0, Unchanged = 0, Failed = 0, Deleted = 0, TargetsMade = 0,
              FoldersSwapped = 0, FoldersRenamed = 0;
};

constexpr std::size_t kFolderRow = static_cast<std::size_t>(-1);
const std::string kFolderChanged = "Folder moved or replaced since it was listed";

class NoLoss : public ::testing::Test {
 protected:
  void RunCase(std::uint64_t seed);
  TTally tally_;
};

void NoLoss::RunCase(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const TempDir caseDir;
  const fs::path& root = caseDir.Path();

  // Two listed folders and a sibling that nothing may touch.
  const std::vector<std::string> listedFolders{"one", "two"};
  for (const auto& folder : listedFolders) fs::create_directory(root / folder);
  fs::create_directory(root / "sentinel");
  int serial = 0;
  const auto uniqueContent = [&] {
    return "content " + std::to_string(seed) + " " + std::to_string(serial++) + " " +
           std::to_string(random());
  };
  for (const char* name : {"1.txt", "x", "Unknown.txt", "inner.bin", "2 of 3 - Unknown.txt"}) {
    WriteBytes(root / "sentinel" / name, uniqueContent());
  }

  // The entries, with names unique per folder (ignoring case, for case-insensitive volumes).
  std::vector<TEntry> entries;
  for (const auto& folder : listedFolders) {
    const int count = std::uniform_int_distribution<int>(folder == "one" ? 1 : 0, 7)(random);
    std::set<std::string> taken;
    for (int k = 0; k < count; ++k) {
      const std::string& name = Pick(random, kOldNames);
      std::string folded = name;
      std::transform(folded.begin(), folded.end(), folded.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
      if (!taken.insert(folded).second) continue;
      TEntry entry{folder, name, Chance(random, 15), uniqueContent()};
      const fs::path path = root / folder / FsPath(name);
      if (entry.IsFolder) {
        fs::create_directory(path);
        WriteBytes(path / "inner.bin", entry.Content);
      } else {
        WriteBytes(path, entry.Content);
      }
      entries.push_back(entry);
    }
  }

  TFileList list;
  TNamingOptions& options = list.Options;
  options.StartAt = Chance(random, 50) ? "1" : Pick(random, kNumbers);
  options.ZeroPad = Chance(random, 50) ? "0" : Pick(random, kNumbers);
  options.OfText = Chance(random, 30) ? " of " : Pick(random, kTexts);
  options.Separator = Chance(random, 30) ? " - " : Pick(random, kTexts);
  options.BaseName = Chance(random, 20) ? "Unknown" : Pick(random, kTexts);
  options.LowerCaseExt = Chance(random, 50);
  options.Spaces = static_cast<TSpacesState>(std::uniform_int_distribution<int>(0, 2)(random));
  if (Chance(random, 25)) {
    // Bare numbers: new names meet old ones (1.txt, 2.txt, 3), stay unchanged, or change only
    // in case (1.JPG to 1.jpg).
    options.StartAt = Pick(random, std::vector<std::string>{"0", "1", "2"});
    options.ZeroPad = "1";
    options.BaseName = "   ";
    options.LowerCaseExt = true;
  }

  std::vector<std::string> paths;
  for (const TEntry& entry : entries)
    paths.push_back(Utf8(root / entry.Folder / FsPath(entry.Name)));
  // Sometimes the folder "one" is listed too: the run may rename it before, between or after
  // the rows inside it, which go on in the folder they were read in.
  const bool listsFolderOne = Chance(random, 20);
  if (listsFolderOne) paths.push_back(Utf8(root / "one"));
  std::shuffle(paths.begin(), paths.end(), random);
  AddFiles(list, paths);
  ASSERT_EQ(list.Count(), entries.size() + (listsFolderOne ? 1 : 0));
  if (options.BaseName == "   ") {
    options.Count = "0";
  } else if (Chance(random, 40)) {
    options.Count = Pick(random, kNumbers);
  }

  // Which entry each row stands for, and what it is to be called.
  const std::vector<std::string> planned = ComposeAllNames(list);
  std::vector<std::size_t> entryOfRow(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string rowPath = list.Row(i).Folder + list.Row(i).OldName;
    const auto it = std::find(paths.begin(), paths.end(), rowPath);
    ASSERT_NE(it, paths.end()) << "row " << i << " is no listed path: " << rowPath;
    const std::string& path = *it;
    if (listsFolderOne && path == Utf8(root / "one")) {
      entryOfRow[i] = kFolderRow;
      continue;
    }
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const TEntry& entry) {
      return Utf8(root / entry.Folder / FsPath(entry.Name)) == path;
    });
    entryOfRow[i] = static_cast<std::size_t>(match - entries.begin());
  }

  // Interference between plan and run: targets made first, so that no made file takes the
  // place of a source deleted afterwards (the run would then rightly rename the newcomer).
  std::map<std::string, std::string> foreign;  // files made by "another program": path -> content
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (entryOfRow[i] == kFolderRow) continue;
    const TEntry& entry = entries[entryOfRow[i]];
    if (!Chance(random, 10) || !IsValidNewName(planned[i])) continue;
    const std::string target = Join(entry.Folder, planned[i]);
    if (Exists(root / FsPath(target))) continue;
    const std::string content = uniqueContent();
    if (TryWriteBytes(root / FsPath(target), content)) {
      foreign[target] = content;
      ++tally_.TargetsMade;
    }
  }
  for (const std::size_t e : entryOfRow) {
    if (e == kFolderRow || !Chance(random, 8)) continue;
    RemoveTree(root / entries[e].Folder / FsPath(entries[e].Name));
    entries[e].Deleted = true;
  }
  // Sometimes the listed folder "two" is moved aside and its path made to lead to a decoy
  // folder holding files of the same names (a link on POSIX, the decoy itself moved there on
  // Windows). None of its rows may rename anything, here or there.
  const bool swapsTwo = Chance(random, 12);
  std::string decoyPlace;  // where the decoy's files are seen afterwards
  if (swapsTwo) {
    ++tally_.FoldersSwapped;
    fs::rename(root / "two", root / "two.old");
    fs::create_directory(root / "decoy");
    for (std::size_t i = 0; i < list.Count(); ++i) {
      if (entryOfRow[i] == kFolderRow || entries[entryOfRow[i]].Folder != "two") continue;
      for (const std::string& name : {entries[entryOfRow[i]].Name, planned[i]}) {
        if (!IsValidNewName(name) || Exists(root / "decoy" / FsPath(name))) continue;
        const std::string content = uniqueContent();
        if (TryWriteBytes(root / "decoy" / FsPath(name), content))
          foreign["decoy/" + name] = content;
      }
    }
#ifdef _WIN32
    fs::rename(root / "decoy", root / "two");
    decoyPlace = "two";
#else
    fs::create_directory_symlink(root / "decoy", root / "two");
    decoyPlace = "decoy";
#endif
    // What was made in "two" moved aside with it; the decoy's files lie where they are seen.
    std::map<std::string, std::string> moved;
    for (const auto& [path, content] : foreign) {
      if (path.rfind("two/", 0) == 0) moved["two.old/" + path.substr(4)] = content;
      else if (path.rfind("decoy/", 0) == 0) moved[decoyPlace + "/" + path.substr(6)] = content;
      else moved[path] = content;
    }
    foreign = std::move(moved);
    for (TEntry& entry : entries) {
      if (entry.Folder == "two") entry.Folder = "two.old";
    }
  }
#ifdef _WIN32
  TKernelHandle held;
  for (std::size_t i = 0; i < list.Count() && !held; ++i) {
    if (entryOfRow[i] == kFolderRow) continue;
    const TEntry& entry = entries[entryOfRow[i]];
    if (!entry.IsFolder && !entry.Deleted && Chance(random, 30)) {
      held = OpenExclusively(root / entry.Folder / FsPath(entry.Name));
    }
  }
#endif
  const std::map<std::string, std::string> sentinelBefore = Snapshot(root / "sentinel");

  const test::TRanRun outcomes = test::RunComposed(list);
#ifdef _WIN32
  held.Reset();
#endif

  // The outcomes: one per row, in list order, each telling which row it is.
  ASSERT_EQ(outcomes.size(), entryOfRow.size());
  std::size_t failed = 0;
  std::string oneAfter = "one";  // the name the folder "one" has after the run
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (entryOfRow[i] == kFolderRow) {
      EXPECT_EQ(outcomes[i].OldName, "one");
      if (outcomes[i].Result == TRenameResult::Renamed) {
        oneAfter = planned[i];
        ++tally_.FoldersRenamed;
      }
      if (outcomes[i].Result == TRenameResult::Failed) ++failed;
      continue;
    }
    const TEntry& entry = entries[entryOfRow[i]];
    SCOPED_TRACE("row " + std::to_string(i) + " " + entry.Folder + "/" + entry.Name + " -> " +
                 planned[i]);
    EXPECT_EQ(outcomes[i].OldName, entry.Name);
    EXPECT_EQ(outcomes[i].NewName, planned[i]);
    if (outcomes[i].Result == TRenameResult::Renamed) ++tally_.Renamed;
    if (outcomes[i].Result == TRenameResult::Unchanged) ++tally_.Unchanged;
    if (entry.Deleted) ++tally_.Deleted;
    if (outcomes[i].Result == TRenameResult::Failed) {
      ++failed;
      ++tally_.Failed;
      EXPECT_FALSE(outcomes[i].Error.empty()) << "a failure without its reason";
    }
    if (outcomes[i].Result == TRenameResult::Unchanged) {
      EXPECT_EQ(planned[i], entry.Name);
    }
    if (entry.Deleted && planned[i] != entry.Name) {
      EXPECT_EQ(outcomes[i].Result, TRenameResult::Failed) << "a missing file reported renamed";
    }
    if (!IsValidNewName(planned[i]) && planned[i] != entry.Name) {
      EXPECT_EQ(outcomes[i].Result, TRenameResult::Failed) << "an invalid name was used";
    }
    if (swapsTwo && entry.Folder == "two.old") {
      EXPECT_EQ(outcomes[i].Result, TRenameResult::Failed) << "a row of a replaced folder went on";
      EXPECT_EQ(outcomes[i].Error, kFolderChanged);
    }
  }
  EXPECT_EQ(list.Count(), outcomes.size()) << "the run leaves the list as it was";
  list.KeepFailedRows(outcomes);
  EXPECT_EQ(list.Count(), failed) << "failed rows stay in the list, the others leave it";
  for (std::size_t i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Row(i).Problem.empty());

  // On disk: every content exactly once, where its row's outcome says it is.
  std::map<std::string, std::string> expected;  // path -> content
  for (const auto& [path, content] : foreign) {
    // What another program made in "one" went along when the run renamed the folder.
    expected[path.rfind("one/", 0) == 0 ? oneAfter + path.substr(3) : path] = content;
  }
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (entryOfRow[i] == kFolderRow) continue;
    TEntry entry = entries[entryOfRow[i]];
    if (entry.Deleted) continue;
    if (entry.Folder == "one") entry.Folder = oneAfter;
    const bool renamed = outcomes[i].Result == TRenameResult::Renamed;
    expected[ContentPath(entry, renamed ? planned[i] : entry.Name)] = entry.Content;
  }
  if (swapsTwo && decoyPlace == "decoy") expected["two"] = "<link>";
  for (const auto& [name, content] : sentinelBefore) expected[Join("sentinel", name)] = content;

  const std::map<std::string, std::string> after = Snapshot(root);
  std::map<std::string, int> seen;
  for (const auto& [path, content] : after) ++seen[content];
  for (const auto& [content, times] : seen) {
    EXPECT_EQ(times, 1) << "content present " << times << " times: " << content;
  }
  EXPECT_EQ(after, expected) << "options: start '" << options.StartAt << "' count '"
                             << options.Count << "' pad '" << options.ZeroPad << "' of '"
                             << options.OfText << "' sep '" << options.Separator << "' base '"
                             << options.BaseName << "'";
  EXPECT_EQ(Snapshot(root / "sentinel"), sentinelBefore);
  // Only the listed folders and the sentinel are left at the top: nothing was moved up.
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(root)) top.insert(Utf8(entry.path().filename()));
  std::set<std::string> expectedTop{oneAfter, "two", "sentinel"};
  if (swapsTwo) {
    expectedTop.insert("two.old");
    expectedTop.insert(decoyPlace);
  }
  EXPECT_EQ(top, expectedTop);
}

TEST_F(NoLoss, RandomRunsLoseNothingAndReportTruly) {
  std::uint64_t seed = kDefaultSeed;
  if (const char* text = std::getenv("SEQUORA_NOLOSS_SEED"))
    seed = std::strtoull(text, nullptr, 10);
  for (int k = 0; k < kCases; ++k) {
    const std::uint64_t caseSeed = seed + static_cast<std::uint64_t>(k);
    SCOPED_TRACE("seed " + std::to_string(caseSeed) +
                 " (rerun: SEQUORA_NOLOSS_SEED=" + std::to_string(caseSeed) + ")");
    RunCase(caseSeed);
    if (HasFailure()) break;  // the first failing seed tells enough
  }
  std::printf(
      "%d cases: %zu renamed, %zu unchanged, %zu failed; %zu sources deleted, %zu targets made; "
      "%zu folders replaced, %zu listed folders renamed\n",
      kCases, tally_.Renamed, tally_.Unchanged, tally_.Failed, tally_.Deleted, tally_.TargetsMade,
      tally_.FoldersSwapped, tally_.FoldersRenamed);
  // Without both kinds of outcome the cases would prove little.
  EXPECT_GT(tally_.Renamed, 0u);
  EXPECT_GT(tally_.Failed, 0u);
  EXPECT_GT(tally_.FoldersSwapped, 0u);
  EXPECT_GT(tally_.FoldersRenamed, 0u);
}

}  // namespace
}  // namespace sequora::test
