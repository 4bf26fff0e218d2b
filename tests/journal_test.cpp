// The run journal and undo on real files: what a journal holds and reads back, and undo from
// the journal alone in every state a run can leave behind.
#include <gtest/gtest.h>

#include <functional>

#include "core/FileItem.h"
#include "core/Journal.h"
#include "core/Undo.h"

#include "platform/FileOps.h"
#include "platform/PinnedFolder.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sequora {
namespace {

using test::FsPath;
using test::ReadAll;
using test::TempDir;
namespace fs = test::fs;

// A journal written as a run writes it, from rows and outcomes held in lists.
std::optional<TJournalWriter> BeginJournal(const std::string& folder,
                                           const std::vector<TJournalRow>& rows,
                                           std::string& error) {
  // The row count goes in before any row does, so the rows must be complete by now. On failure the
  // caller gets nullopt and the reason in error.
  auto writer = TJournalWriter::Create(folder, "list", rows.size(), error);
  if (!writer) return std::nullopt;
  for (const TJournalRow& row : rows) {
    writer->AddRow(row.Index, row.Folder, row.OldName, row.NewName, row.Temporary,
                   row.FolderIdentity, row.Identity, row.Size);
  }
  // Start comes after the last row, so the whole plan is written before the caller renames
  // anything. If it fails, the writer is dropped, and a caller never holds a journal that did not
  // start.
  if (!writer->Start(error)) return std::nullopt;
  return writer;
}

// Adds the outcomes, then closes the record. A test that skips this call leaves the journal as a
// killed run would, with rows but no end.
bool FinishJournal(TJournalWriter& writer, const std::vector<TJournalResult>& results,
                   std::string& error) {
  for (const TJournalResult& r : results) writer.AddResult(r.Index, r.Result, r.Error);
  return writer.Finish(error);
}

// Each test gets two fresh folders: dir_ holds the files being renamed and state_ holds the
// journals, so clearing or listing one never touches the other.
class JournalTest : public ::testing::Test {
 public:
  std::string Folder() const { return dir_.FolderText(); }
  std::string PathOf(const std::string& name) const { return dir_ / name; }
  bool Exists(const std::string& name) const { return test::Exists(dir_.Path() / FsPath(name)); }
  std::string Content(const std::string& name) const { return ReadAll(dir_.Path() / FsPath(name)); }
  void Rename(const std::string& from, const std::string& to) {
    // RenameNoReplace gives a false value on success. A failed ASSERT here leaves only this
    // helper, and the calling test goes on with the failure recorded.
    ASSERT_FALSE(platform::RenameNoReplace(PathOf(from), PathOf(to))) << from << " -> " << to;
  }

  // The rows of a run from old to new names, each file's identity read now.
  std::vector<TJournalRow> Rows(const std::vector<std::pair<std::string, std::string>>& renames,
                                const std::vector<std::string>& temporaries = {}) {
    // Call this before the files move: each identity and size is looked up under the old name. A
    // name that is not found keeps the row's default identity and size.
    std::vector<TJournalRow> rows;
    for (std::size_t i = 0; i < renames.size(); ++i) {
      TJournalRow row;
      row.Index = i;
      row.Folder = Folder();
      row.OldName = renames[i].first;
      row.NewName = renames[i].second;
      // The list of temporaries may be shorter than the renames. With two renames and one
      // temporary, row 0 gets it and row 1 keeps an empty one.
      if (i < temporaries.size()) row.Temporary = temporaries[i];
      const platform::TPinnedFolder folder(Folder());
      row.FolderIdentity = folder.Identity();
      if (const auto found = folder.Identify(row.OldName)) {
        row.Identity = found->Identity;
        row.Size = found->Size;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Writes the journal of a run as the run does: rows first; outcomes and end only when given.
  TJournal Journal(const std::vector<TJournalRow>& rows, const std::vector<TJournalResult>* results,
                   const std::function<void()>& run) {
    std::string error;
    auto writer = BeginJournal(state_.Path().string(), rows, error);
    // EXPECT and a separate return are needed because ASSERT macros return no value, which does
    // not compile in a function returning a TJournal.
    EXPECT_TRUE(writer) << error;
    if (!writer) return {};
    // The renames happen between the written rows and the outcomes, the same order as in a real
    // run. A null results pointer then stands for a run that died before reporting.
    run();
    if (results) {
      EXPECT_TRUE(FinishJournal(*writer, *results, error)) << error;
    }
    auto journal = ReadJournal(writer->Path(), error);
    EXPECT_TRUE(journal) << error;
    // An unreadable journal becomes an empty one, so the caller fails on its size checks instead
    // of dereferencing an empty optional.
    return journal.value_or(TJournal{});
  }

  static std::vector<TJournalResult> AllRenamed(std::size_t n) {
    std::vector<TJournalResult> results;
    for (std::size_t i = 0; i < n; ++i) results.push_back({i, TRenameResult::Renamed, {}});
    return results;
  }

  TempDir dir_;
  TempDir state_;
};

TEST_F(JournalTest, RowsOutcomesAndUndosReadBackExactly) {
  std::vector<std::string> odd = {"plain.txt", "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt",
                                  "with 'quotes' & {braces}.txt"};
#ifndef _WIN32
  // These names hold characters that Windows does not allow in file names. The newline matters
  // most: the journal is read line by line, so an unescaped one would split a record in two.
  odd.push_back("quote\" and \\ back.txt");
  odd.push_back("line\nend.txt");
  odd.push_back("not utf-8 \xFF\xFE.txt");  // Linux names are bytes
#endif
  std::vector<std::pair<std::string, std::string>> renames;
  for (std::size_t i = 0; i < odd.size(); ++i) {
    // The files really exist, so Rows records real identities and sizes for the comparison below.
    dir_.Write(odd[i], odd[i]);
    renames.emplace_back(odd[i], "new " + odd[i]);
  }
  std::vector<TJournalRow> rows = Rows(renames);
  // Only row 0 has a temporary name, so both a filled and an empty value have to survive the round
  // trip.
  rows[0].Temporary = ".sequora-0.tmp";
  std::vector<TJournalResult> results = AllRenamed(rows.size());
  results[1] = {1, TRenameResult::Failed, "File exists"};
  // The run does nothing: the outcomes are plain data here and need not match the files on disk.
  const TJournal journal = Journal(rows, &results, [] {});
  ASSERT_EQ(journal.Rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(journal.Rows[i].Folder, rows[i].Folder);
    EXPECT_EQ(journal.Rows[i].OldName, rows[i].OldName);
    EXPECT_EQ(journal.Rows[i].NewName, rows[i].NewName);
    EXPECT_EQ(journal.Rows[i].Temporary, rows[i].Temporary);
    EXPECT_EQ(journal.Rows[i].Identity, rows[i].Identity);
    EXPECT_EQ(journal.Rows[i].FolderIdentity, rows[i].FolderIdentity);
    EXPECT_EQ(journal.Rows[i].Size, rows[i].Size);
  }
  ASSERT_EQ(journal.Results.size(), rows.size());
  EXPECT_EQ(journal.Results[1].Error, "File exists");
  EXPECT_TRUE(journal.Ended);
  EXPECT_EQ(journal.Order, "list");
  EXPECT_FALSE(journal.Started.empty());
  EXPECT_EQ(journal.Undos, 0u);

  std::string error;
  // The undo is appended after the run's end line. It has to come back in UndoResults with its own
  // count, apart from the run's Results.
  ASSERT_TRUE(AppendUndo(journal.Path, AllRenamed(rows.size()), error)) << error;
  const auto again = ReadJournal(journal.Path, error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Undos, 1u);
  EXPECT_EQ(again->UndoResults.size(), rows.size());
}

// A long run goes to the file in pieces, and rows take turns between folders: every row and
// outcome still reads back as it was written, with its own folder.
TEST_F(JournalTest, ALongRunInSeveralFoldersReadsBackWhole) {
  const std::string folders[] = {"/photos/a", "/photos/b \"quoted\"", "/photos/a"};
  std::vector<TJournalRow> rows;
  std::vector<TJournalResult> results;
  for (std::size_t i = 0; i < 30000; ++i) {
    TJournalRow row;
    row.Index = i;
    // The base folder changes every 7 rows and the subfolder every row: row 0 is in
    // /photos/a/deeper, row 1 in /photos/a, row 7 in /photos/b "quoted". Row 14 returns to
    // /photos/a/deeper, so a folder seen earlier must be recognised again. The paths are only text
    // and are never opened.
    row.Folder = folders[i / 7 % 3] + (i % 2 ? "" : "/deeper");
    row.OldName = "holiday picture number " + std::to_string(i) + ".jpg";
    row.NewName = std::to_string(i) + ".jpg";
    row.Identity = {1, i};
    row.Size = static_cast<std::int64_t>(i);
    rows.push_back(row);
    // Every thousandth row fails, starting with row 0, which makes 30 failures spread over the
    // file. An outcome matched to the wrong row would show up at these places.
    results.push_back(
        {i, i % 1000 ? TRenameResult::Renamed : TRenameResult::Failed, "File exists"});
  }
  const TJournal journal = Journal(rows, &results, [] {});
  ASSERT_EQ(journal.Rows.size(), rows.size());
  ASSERT_EQ(journal.Results.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A plain comparison that stops at the first mismatch, since one shifted row could otherwise
    // report thousands of failures.
    if (journal.Rows[i].Folder != rows[i].Folder || journal.Rows[i].OldName != rows[i].OldName ||
        journal.Rows[i].Size != rows[i].Size || journal.Results[i].Result != results[i].Result) {
      ADD_FAILURE() << "row " << i << " reads back as " << journal.Rows[i].Folder << " / "
                    << journal.Rows[i].OldName;
      break;
    }
  }
  EXPECT_TRUE(journal.Ended);
}

// A run that dies while writing leaves a torn last line; the journal still reads, and an undo
// appended to it starts on a line of its own.
TEST_F(JournalTest, ATornLastLineIsLeftOut) {
  dir_.Write("a.txt", "A");
  const TJournal journal = Journal(Rows({{"a.txt", "1.txt"}}), nullptr, [] {});
  {
    // The inner block ends the file object's life before the journal is read again.
    std::string error;
    auto file = platform::TDurableFile::OpenForAppend(journal.Path, error);
    ASSERT_TRUE(file);
    // The text stops inside a key and has no newline, as when a write is cut short.
    ASSERT_TRUE(file->Append("{\"outcome\":0,\"resu", error));
  }
  std::string error;
  auto read = ReadJournal(journal.Path, error);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Rows.size(), 1u);
  EXPECT_TRUE(read->Results.empty());
  EXPECT_FALSE(read->Ended);
  // If the undo were joined to the torn text, its first line would be unreadable and the count
  // below would not be 1.
  ASSERT_TRUE(AppendUndo(journal.Path, {{0, TRenameResult::Unchanged, {}}}, error));
  read = ReadJournal(journal.Path, error);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Undos, 1u);
}

// A run killed before its record's first line was whole renamed nothing: it reads as a run of
// no rows that never ended. Text that is no journal is still refused.
TEST_F(JournalTest, ARecordCutBeforeItsFirstLineIsARunOfNoRows) {
  // The first two texts have no complete line, so they count as a cut record. The third ends in a
  // newline, so its first line is whole and can be judged as not a journal.
  const std::pair<std::string, bool> cases[] = {
      {"", true}, {"{\"journal\":\"sequora-ru", true}, {"something else\n", false}};
  for (const auto& [text, isRun] : cases) {
    SCOPED_TRACE(text);
    const std::string path = state_.Write("20261215-120000-000000-abcd.jsonl", text);
    std::string error;
    const auto read = ReadJournal(path, error);
    ASSERT_EQ(read.has_value(), isRun) << error;
    if (!read) continue;
    EXPECT_TRUE(read->Rows.empty());
    EXPECT_FALSE(read->Ended);
    // The id comes from the file name without its extension, as these texts contain none.
    EXPECT_EQ(read->Id, "20261215-120000-000000-abcd");
  }
}

TEST_F(JournalTest, OnlyTheNewestJournalsAreKept) {
  dir_.Write("a.txt", "A");
  for (std::size_t i = 0; i < kJournalsKept + 3; ++i)
    Journal(Rows({{"a.txt", "b.txt"}}), nullptr, [] {});
  const auto paths = JournalPaths(state_.Path().string());
  EXPECT_EQ(paths.size(), kJournalsKept);
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
}

#ifndef _WIN32
TEST_F(JournalTest, AJournalThatCannotBeWrittenIsNoJournal) {
  // Permission bits do not stop root, so the journal would be created and the test would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ASSERT_EQ(::chmod(state_.Path().c_str(), 0500), 0);
  std::string error;
  // EXPECT rather than ASSERT, so that the test still reaches the chmod that makes the folder
  // writable again.
  EXPECT_FALSE(BeginJournal(state_.Path().string(), {}, error));
  EXPECT_FALSE(error.empty());
  ::chmod(state_.Path().c_str(), 0700);
}
#endif

// Undo from the journal alone, in every state a run can leave its files in. Every file holds its
// own old name, so where a content stands tells where that file went.
TEST_F(JournalTest, UndoPutsBackWhatTheRunDidAndLeavesEverythingElseAlone) {
  using R = TRenameResult;
  using TStep = std::function<void(JournalTest&)>;
  // One case runs in stages: files are written under their old names, run moves them, the journal
  // is ended or not, after changes them again, and then the undo is compared with results, one per
  // row in row order.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> renames;
    TStep run;    // what the run did before it ended or died
    bool ended;   // the run wrote its outcomes and end line
    TStep after;  // what happened to the files after the run
    std::vector<R> results;
    std::vector<std::string> present;  // "name=content" afterwards
  };
  const TStep nothing = [](JournalTest&) {};
  const Case cases[] = {
      {"the whole run",
       {{"a", "1"}, {"b", "2"}},
       [](JournalTest& t) {
         t.Rename("a", "1");
         t.Rename("b", "2");
       },
       true,
       nothing,
       {R::Renamed, R::Renamed},
       {"a=a", "b=b"}},
      {"a chain 1 -> 2, 2 -> 3",
       {{"1", "2"}, {"2", "3"}},
       [](JournalTest& t) {
         // 2 has to move away first because a rename never replaces a file. Going back, 2 must
         // return to 1 before 3 can return to 2.
         t.Rename("2", "3");
         t.Rename("1", "2");
       },
       true,
       nothing,
       {R::Renamed, R::Renamed},
       {"1=1", "2=2"}},
      {"a file renamed again after the run",
       {{"a", "1"}, {"b", "2"}},
       [](JournalTest& t) {
         // Row 1 can no longer be undone, yet row 0 must still go back: one failed row does not
         // stop the others.
         t.Rename("a", "1");
         t.Rename("b", "2");
       },
       true,
       [](JournalTest& t) { t.Rename("2", "elsewhere"); },
       {R::Renamed, R::Failed},
       {"a=a", "elsewhere=b"}},
      {"an old name taken since",
       {{"a", "1"}},
       [](JournalTest& t) { t.Rename("a", "1"); },
       true,
       [](JournalTest& t) { t.dir_.Write("a", "newcomer"); },
       {R::Failed},
       {"1=a", "a=newcomer"}},
      {"a file replaced by another of the same name",
       {{"a", "1"}},
       [](JournalTest& t) { t.Rename("a", "1"); },
       true,
       [](JournalTest& t) {
         // The name matches the journal but the file does not. The recorded size is 1 byte and the
         // newcomer has 8, so they differ even if the file system reuses the old identity.
         fs::remove(t.dir_.Path() / "1");
         t.dir_.Write("1", "impostor");
       },
       {R::Failed},
       {"1=impostor"}},
      {"a row the run could not rename",
       {{"a", "1"}, {"b", "2"}},
       [](JournalTest& t) {
         t.Rename("a", "1");
         // The name 2 is occupied by a foreign file and b never moved. The undo must report b as
         // unchanged and must not take the file at 2 for its own.
         t.dir_.Write("2", "in the way");
       },
       true,
       nothing,
       {R::Renamed, R::Unchanged},
       {"a=a", "b=b", "2=in the way"}},
      {"a run killed part-way",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}},
       [](JournalTest& t) { t.Rename("a", "1"); },
       false,
       nothing,
       {R::Renamed, R::Unchanged, R::Unchanged},
       {"a=a", "b=b", "c=c"}},
      {"killed while parked under a temporary name",
       {{"a", "b"}, {"b", "a"}},
       [](JournalTest& t) {
         // The swap stops before its last step: the temporary name holds a's content and a holds
         // b's. Undo has to move a back to b first, or the parked file finds its old name taken.
         t.Rename("a", ".sequora-0.tmp");
         t.Rename("b", "a");
       },
       false,
       nothing,
       {R::Renamed, R::Renamed},
       {"a=a", "b=b"}},
#ifndef _WIN32
      {"killed between link and unlink",
       {{"a", "1"}},
       [](JournalTest& t) { ASSERT_EQ(::link(t.PathOf("a").c_str(), t.PathOf("1").c_str()), 0); },
       false,
       nothing,
       {R::Renamed},
       {"a=a"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one folder, so whatever the previous one left is removed first.
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    for (const auto& rename : c.renames) dir_.Write(rename.first, rename.first);
    // Every case names a temporary for row 0, though only the parked one uses it. In the others
    // the undo must cope with a recorded temporary that does not exist.
    const std::vector<TJournalRow> rows = Rows(c.renames, {".sequora-0.tmp"});
    std::string error;
    std::string path;
    {
      // The writer lives only in this block, so it is gone before the undo, as after a real run.
      // Without FinishJournal its destruction must not mark the run as ended, which the check of
      // Ended confirms.
      auto writer = BeginJournal(state_.Path().string(), rows, error);
      ASSERT_TRUE(writer) << error;
      path = writer->Path();
      c.run(*this);
      if (c.ended) {
        // The outcomes as the run found them.
        std::vector<TJournalResult> results;
        for (const TJournalRow& row : rows) {
          // A row counts as renamed when its new name holds its old name as content: in the chain,
          // file 2 then contains "1". This is worked out before the after step, so later changes
          // do not leak into the recorded outcomes.
          const bool moved = Content(row.NewName) == row.OldName;
          results.push_back(
              {row.Index, moved ? R::Renamed : R::Failed, moved ? "" : "File exists"});
        }
        ASSERT_TRUE(FinishJournal(*writer, results, error)) << error;
      }
    }
    c.after(*this);
    const auto journal = ReadJournal(path, error);
    ASSERT_TRUE(journal) << error;
    EXPECT_EQ(journal->Ended, c.ended);
    auto expectPresent = [&] {
      for (const std::string& expected : c.present) {
        // Splits at the first equals sign: "2=in the way" means file 2 with the content "in the
        // way".
        const std::string name = expected.substr(0, expected.find('='));
        EXPECT_EQ(Content(name), expected.substr(expected.find('=') + 1)) << name;
      }
    };
    const auto outcomes = UndoRun(*journal);
    ASSERT_EQ(outcomes.size(), c.results.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      EXPECT_EQ(outcomes[i].Result, c.results[i]) << "row " << i << ": " << outcomes[i].Error;
    }
    expectPresent();
    // Undoing again moves nothing.
    for (const TUndoOutcome& again : UndoRun(*journal)) {
      // The same journal is used again and no undo was appended to it, so the second pass can only
      // tell from the files that the work is done. Both Unchanged and Failed are accepted, since
      // the cases differ in what blocks them.
      EXPECT_NE(again.Result, R::Renamed) << "row " << again.Index << " moved twice";
    }
    expectPresent();
  }
}

}  // namespace
}  // namespace sequora
