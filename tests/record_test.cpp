// The run record: what it holds and reads back, what damage reads as, which records a listing
// and an undo find, and which ones go when new runs are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/records/RecordWriter.h"
#include "core/records/RecordReader.h"
#include "core/records/RunSummary.h"
#include "core/run/RenameRun.h"
#include "core/records/RunRecords.h"
#include "platform/FileNames.h"
#include "platform/PinnedFolder.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sequora::test {
namespace {

// A row as a test gives it to the record.
struct TRowText {
  std::string Old, New, Temp;
  std::uint32_t Folder = 0;
  platform::TFileIdentity File{7, 100, 0};
  std::optional<std::int64_t> Size = 5;
  std::uint32_t Links = 1;
};

class RecordTest : public ::testing::Test {
 protected:
  // Writes a record of `rows` in `folders`; the outcomes only when `failed` is given (the
  // ordinals that failed), as a run that ended writes them.
  std::string Write(const std::vector<std::string>& folders, const std::vector<TRowText>& rows,
                    const std::vector<std::size_t>* failed = nullptr) {
    TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", rows.size(), folders.size());
    for (std::size_t f = 0; f < folders.size(); ++f) {
      writer.AddFolder(folders[f], {7, 1000 + f, 55});
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const TRowText& row = rows[k];
      writer.AddRow(k * 2, row.Folder, row.Old, row.New, row.Temp, row.File, row.Size, row.Links);
    }
    writer.Start();
    if (failed) {
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const bool fails = std::find(failed->begin(), failed->end(), k) != failed->end();
        writer.Outcomes().Settle(k, fails ? TRenameResult::Failed : TRenameResult::Renamed,
                                 fails ? IoRowError(kIoAlreadyExists) : TRowError{}, "");
      }
      writer.Outcomes().Finish("end", 0, 0);
    }
    return writer.Path();
  }
  static std::vector<TRowText> Numbered(std::size_t n) {
    std::vector<TRowText> rows;
    for (std::size_t i = 0; i < n; ++i) {
      TRowText row;
      row.Old = "holiday picture number " + std::to_string(i) + ".jpg";
      row.New = std::to_string(i) + ".jpg";
      row.File = {7, 5000 + i, 1700000000000000 + i};
      row.Size = static_cast<std::int64_t>(i);
      rows.push_back(row);
    }
    return rows;
  }
  std::uint64_t NextSeq() const { return NextRunNumber(RecordFiles(state_.Path().string())); }
  std::string Text(const std::string& path) const { return ReadAll(test::FsPath(path)); }
  void Replace(const std::string& path, const std::string& text) const {
    test::WriteBytes(test::FsPath(path), text);
  }

  TempDir state_;
};

TEST_F(RecordTest, RowsOutcomesAndUndosReadBackExactly) {
  std::vector<std::string> odd = {"plain.txt", "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt",
                                  "with 'quotes' & {braces} [and] , commas.txt"};
#ifndef _WIN32
  odd.push_back("quote\" and \\ back.txt");
  odd.push_back("line\nend.txt");
  odd.push_back("not utf-8 \xFF\xFE.txt");  // Linux names are bytes
#endif
  std::vector<TRowText> rows;
  for (std::size_t i = 0; i < odd.size(); ++i) {
    TRowText row;
    row.Old = odd[i];
    row.New = "new " + odd[i];
    row.Folder = static_cast<std::uint32_t>(i % 2);
    row.File = {i == 2 ? 9u : 7u, 300 + i, i == 1 ? 0 : 1734284792123456 + i};
    if (i == 3) row.Size.reset();
    if (i == 0) row.Temp = ".sequora-0.tmp";
    row.Links = static_cast<std::uint32_t>(1 + i % 3);
    rows.push_back(row);
  }
  const std::vector<std::string> folders = {"/photos/a", "/photos/b \"q\" \xFF"};
  const std::vector<std::size_t> failed = {1};
  const std::string path = Write(folders, rows, &failed);
  {
    TUndoWriter undo(path, 1, 2);
    undo.AddTemporary(2, ".sequora-2.tmp");
    undo.Start();
  }

  const TRecordedRun run = ReadRecordedRun(path);
  EXPECT_EQ(run.Version, kRecordVersion);
  EXPECT_EQ(run.Order, "safe");
  EXPECT_FALSE(run.Started.empty());
  EXPECT_GT(run.Seq, 0u);
  EXPECT_EQ(run.Id, std::to_string(run.Seq));
  ASSERT_EQ(run.Folders.size(), 2u);
  EXPECT_EQ(run.Folders[1].Path, folders[1]);
  EXPECT_EQ(run.Folders[1].Identity, (platform::TFileIdentity{7, 1001, 55}));
  ASSERT_EQ(run.Rows.size(), rows.size());
  EXPECT_EQ(run.DamagedRows, 0u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const TRecordedRow& row = run.Rows[i];
    EXPECT_FALSE(row.Damaged);
    EXPECT_EQ(row.Index, i * 2);
    EXPECT_EQ(row.Folder, rows[i].Folder);
    EXPECT_EQ(run.OldName(row), rows[i].Old);
    EXPECT_EQ(run.NewName(row), rows[i].New);
    EXPECT_EQ(run.Temporary(row), rows[i].Temp);
    EXPECT_EQ(row.File, rows[i].File);
    EXPECT_EQ(row.HasSize, rows[i].Size.has_value());
    EXPECT_EQ(row.Size, rows[i].Size.value_or(0));
    EXPECT_EQ(row.Links, rows[i].Links);
  }
  EXPECT_TRUE(run.Ended);
  EXPECT_EQ(run.Counts.Renamed, rows.size() - 1);
  EXPECT_EQ(run.Counts.Failed, 1u);
  EXPECT_TRUE(run.RunFailed[1]);
  EXPECT_FALSE(run.RunFailed[0]);
  EXPECT_EQ(run.Undos, 1u);
  EXPECT_EQ(run.Undone, TUndoState::Interrupted);
  ASSERT_EQ(run.UndoTemporaries.size(), 1u);
  EXPECT_EQ(run.UndoTemporaries[0].Ordinal, 2u);
  EXPECT_EQ(run.UndoTemporaries[0].Name, ".sequora-2.tmp");
}

// A long run goes to the file in pieces and crosses many check blocks: every row reads back as
// it was written, with its own folder; the record stays small.
TEST_F(RecordTest, ALongRunReadsBackWholeAndStaysSmall) {
  std::vector<TRowText> rows = Numbered(30000);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Folder = static_cast<std::uint32_t>(i % 3);
  const std::string path = Write({"/photos/a", "/photos/b", "/photos/c"}, rows);
  const TRecordedRun run = ReadRecordedRun(path);
  ASSERT_EQ(run.Rows.size(), rows.size());
  EXPECT_EQ(run.DamagedRows, 0u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRecordedRow& row = run.Rows[i];
    if (run.OldName(row) != rows[i].Old || row.Folder != rows[i].Folder ||
        row.File != rows[i].File || row.Size != *rows[i].Size) {
      ADD_FAILURE() << "row " << i << " reads back as " << run.OldName(row);
      break;
    }
  }
  EXPECT_FALSE(run.Ended);
  EXPECT_TRUE(run.RenamingBegan);
  // Names of 26 and 6 bytes here; the rest of a row line and the checks cost under 60 bytes.
  EXPECT_LT(fs::file_size(test::FsPath(path)), rows.size() * (32 + 60));
}

// Damage is found and counted, never read as a row that says something else: a changed byte
// fails its block's check, a value of the wrong type or a cut line is a damaged row, a line of
// any length costs only itself; a torn last line is the crash a record is there for.
TEST_F(RecordTest, DamageIsCountedNotReadAsRows) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    std::size_t damaged;
    std::size_t readable;  // rows read undamaged
  };
  const auto lineStart = [](const std::string& text, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    return at;
  };
  // Line 0 is the head, 1 the folder, rows from 2 on: 300 rows, a check after 256 and after 300.
  const Case cases[] = {
      {"a byte of a name changed",
       [&](std::string t) {
         t[t.find("number 7.jpg") + 7] = '8';
         return t;
       },
       256, 44},
      {"a number turned into a string",
       [&](std::string t) {
         const std::size_t at = t.find("5010");
         t.replace(at, 4, "\"x\"");
         return t;
       },
       256, 44},
      {"a row line lost",
       [&](std::string t) {
         const std::size_t at = lineStart(t, 260);
         t.erase(at, t.find('\n', at) - at + 1);
         return t;
       },
       44 + 0, 256},
      {"an enormous line in place of a row",
       [&](std::string t) {
         const std::size_t at = lineStart(t, 280);
         t.replace(at, t.find('\n', at) - at, std::string(200000, '['));
         return t;
       },
       44, 256},
      {"a torn last line", [](std::string t) { return t + "{\"failed\":3,\"err"; }, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> failed;
    const std::string path = Write({"/photos"}, Numbered(300), &failed);
    Replace(path, c.damage(Text(path)));
    const TRecordedRun run = ReadRecordedRun(path);
    EXPECT_EQ(run.DamagedRows, c.damaged);
    std::size_t readable = 0;
    for (const TRecordedRow& row : run.Rows) readable += row.Damaged ? 0 : 1;
    EXPECT_EQ(readable, c.readable);
    EXPECT_TRUE(run.RenamingBegan);
  }
}

// A folder's rule and a row's last write read back as written, a row's temporary name after
// its last write too; a folder whose rule this program does not know is no folder to undo in (as
// a damaged folder line is not).
TEST_F(RecordTest, RulesAndLastWritesReadBack) {
  const std::string path = [&] {
    TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", 3, 2);
    writer.AddFolder("/card", {7, 1, 0}, platform::TIdentityRule::SizeTime);
    writer.AddFolder("/disk", {8, 2, 5});
    writer.AddRow(0, 0, "a.jpg", "1.jpg", "", {7, 11, 0}, 10, 1, -1234567);
    writer.AddRow(1, 0, "B.JPG", "b.jpg", ".sequora-1-case.tmp", {7, 12, 0}, 20, 1,
                  1734284792123456);
    writer.AddRow(2, 1, "c.jpg", "3.jpg", "", {8, 13, 9}, 30, 1);
    writer.Start();
    return writer.Path();
  }();
  const TRecordedRun run = ReadRecordedRun(path);
  ASSERT_EQ(run.Folders.size(), 2u);
  EXPECT_EQ(run.Folders[0].Rule, platform::TIdentityRule::SizeTime);
  EXPECT_EQ(run.Folders[1].Rule, platform::TIdentityRule::InodeBirth);
  ASSERT_EQ(run.Rows.size(), 3u);
  EXPECT_EQ(run.DamagedRows, 0u);
  EXPECT_EQ(run.Rows[0].Written, -1234567);
  EXPECT_EQ(run.Rows[1].Written, 1734284792123456);
  EXPECT_EQ(run.Temporary(run.Rows[1]), ".sequora-1-case.tmp");
  EXPECT_EQ(run.Rows[2].Written, 0);
  EXPECT_EQ(run.Rows[2].File.Birth, 9u);

  std::string text = Text(path);
  text.replace(text.find("size-time"), 9, "size-tide");
  Replace(path, text);
  const TRecordedRun unknown = ReadRecordedRun(path);
  ASSERT_EQ(unknown.Folders.size(), 2u);
  EXPECT_FALSE(unknown.Folders[0].Identity.Known());
  EXPECT_TRUE(unknown.Folders[1].Identity.Known());
}

// A run killed while its head was written renamed nothing (renaming begins once the head is on
// the disk): a cut head is no damage, and a head cut before its first line is a run of no rows.
// Text that is no record is refused.
TEST_F(RecordTest, ARecordCutInItsHeadIsARunThatRenamedNothing) {
  const std::string path = Write({"/photos"}, Numbered(10));
  const std::string whole = Text(path);
  const struct {
    std::string text;
    bool isRun;
  } cases[] = {{"", true},
               {whole.substr(0, 20), true},
               {whole.substr(0, whole.find("number 6")), true},
               {"something else\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Replace(path, c.text);
    if (!c.isRun) {
      EXPECT_THROW(ReadRecordedRun(path), TRecordError);
      continue;
    }
    const TRecordedRun run = ReadRecordedRun(path);
    EXPECT_FALSE(run.RenamingBegan);
    EXPECT_EQ(run.DamagedRows, 0u);
    EXPECT_FALSE(run.Ended);
  }
}

// A listing reads only the head and the end of each record, and tells what a run came to: the
// counts of a run that ended, how far one that died came, and where its undo stands.
TEST_F(RecordTest, ASummaryTellsWhatTheRunCameTo) {
  std::vector<TRowText> rows = Numbered(600);
  std::vector<std::size_t> failed = {3, 500};
  const std::string ended = Write({"/photos/a", "/photos/b"}, rows, &failed);
  TRunSummary summary = SummarizeRecordedRun(ended);
  EXPECT_TRUE(summary.Ended);
  EXPECT_EQ(summary.Rows, 600u);
  EXPECT_EQ(summary.Counts.Renamed, 598u);
  EXPECT_EQ(summary.Counts.Failed, 2u);
  EXPECT_EQ(summary.Unsettled, 0u);
  EXPECT_EQ(summary.Folders, (std::vector<std::string>{"/photos/a", "/photos/b"}));
  EXPECT_EQ(summary.FolderCount, 2u);
  EXPECT_EQ(summary.Undone, TUndoState::None);
  EXPECT_FALSE(summary.Damaged);

  // A run killed after 300 rows: its last progress line tells 256 of them.
  TRecordWriter died(state_.Path().string(), NextSeq(), "list", rows.size(), 1);
  died.AddFolder("/photos", {7, 1, 0});
  for (std::size_t k = 0; k < rows.size(); ++k) {
    died.AddRow(k, 0, rows[k].Old, rows[k].New, "", rows[k].File, rows[k].Size, 1);
  }
  died.Start();
  for (std::size_t k = 0; k < 300; ++k) {
    died.Outcomes().Settle(k, k == 10 ? TRenameResult::Failed : TRenameResult::Renamed,
                           IoRowError(kIoAccessDenied), "");
  }
  summary = SummarizeRecordedRun(died.Path());
  EXPECT_FALSE(summary.Ended);
  EXPECT_EQ(summary.Counts.Renamed, 255u);
  EXPECT_EQ(summary.Counts.Failed, 1u);
  EXPECT_EQ(summary.Unsettled, 600u - 256u);

  // Undone, then an undo that died.
  {
    TUndoWriter undo(ended, 1, 598);
    undo.Start();
    undo.Outcomes().Finish("undo_end", 1, 0);
  }
  EXPECT_EQ(SummarizeRecordedRun(ended).Undone, TUndoState::Done);
  TUndoWriter(ended, 2, 0).Start();
  EXPECT_EQ(SummarizeRecordedRun(ended).Undone, TUndoState::Interrupted);
}

// An undo may append any number of lines after the run's end (a line for each row it left
// alone): a listing still finds what the run came to, and where its undos stand.
TEST_F(RecordTest, ASummaryFindsTheRunsEndPastItsUndosLines) {
  const std::vector<std::size_t> failed = {7};
  const std::string path = Write({"/photos"}, Numbered(3000), &failed);
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    TUndoWriter undo(path, attempt, 2999);
    undo.Start();
    for (std::size_t k = 0; k < 3000; ++k) {
      undo.Outcomes().Settle(k, TRenameResult::Failed, KindError(TRowErrorKind::NotFoundSinceRun),
                             "");
    }
    if (attempt == 1) undo.Outcomes().Finish("undo_end", attempt, 0);
  }
  ASSERT_GT(fs::file_size(test::FsPath(path)), 2u * 3000 * 60);
  TRunSummary summary = SummarizeRecordedRun(path);
  EXPECT_TRUE(summary.Ended);
  EXPECT_EQ(summary.Counts.Renamed, 2999u);
  EXPECT_EQ(summary.Counts.Failed, 1u);
  EXPECT_EQ(summary.Unsettled, 0u);
  EXPECT_EQ(summary.Undone, TUndoState::Interrupted);  // the second undo died
  EXPECT_FALSE(summary.Damaged);
}

// Records are numbered, each run one above the highest there: neither a clock set back nor
// records placed there that name a later time puts another run after the newest. Old records go
// by count and by size, but never the run's own, however long it is.
TEST_F(RecordTest, OldRecordsGoButNeverTheRunsOwn) {
  const std::string folder = state_.Path().string();
  // Records of the first version from a clock far ahead.
  for (int i = 0; i < 5; ++i) {
    state_.Write("29991231-235959-00000" + std::to_string(i) + "-abcd.jsonl",
                 "{\"journal\":\"sequora-run\",\"version\":1,\"rows\":0}\n");
  }
  for (std::size_t i = 0; i < kRecordsKept + 3; ++i) Write({"/p"}, Numbered(1));
  std::vector<TRecordFile> listed = RecordFiles(folder);
  ASSERT_EQ(listed.size(), kRecordsKept + 8);
  TRecordFile current = {Write({"/p"}, Numbered(1)), "", 0, 1};
  PruneRecords(listed, current, kRecordsKept, kRecordBytesKept);
  std::vector<TRecordFile> records = RecordFiles(folder);
  ASSERT_EQ(records.size(), kRecordsKept);
  EXPECT_EQ(records.back().Path, current.Path);
  EXPECT_EQ(records.back().Seq, kRecordsKept + 4);
  EXPECT_EQ(records.front().Seq, 5u);  // the first version's went first, then the oldest

  // By size: the run's own record, larger than the whole allowance, stays alone; on a run that
  // does not count lengths, the records go by count alone.
  listed = RecordFiles(folder);
  current = {Write({"/p"}, Numbered(1)), "", 0, kRecordBytesKept + 1};
  PruneRecords(listed, current, kRecordsKept, std::nullopt);
  records = RecordFiles(folder);
  ASSERT_EQ(records.size(), kRecordsKept);
  EXPECT_EQ(records.back().Path, current.Path);
  PruneRecords(records, current, kRecordsKept, kRecordBytesKept);
  records = RecordFiles(folder);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Path, current.Path);
}

// A record goes for its size exactly when the lengths the files have pass the allowance (looked
// up where the listing does not give them): an undo appended to the oldest record since it was
// written counts too.
TEST_F(RecordTest, OldRecordsGoByTheLengthsTheFilesHave) {
  const std::string folder = state_.Path().string();
  const std::vector<std::size_t> none;
  for (const bool undone : {false, true}) {
    for (const bool fits : {true, false}) {
      SCOPED_TRACE(std::string(undone ? "an undo appended" : "as the run left it") +
                   (fits ? ", all fit" : ", one byte too many"));
      for (const TRecordFile& record : RecordFiles(folder)) platform::RemoveFile(record.Path);
      const std::string r1 = Write({"/p"}, Numbered(1), &none);
      const std::string r2 = Write({"/p"}, Numbered(2), &none);
      if (undone) {
        TUndoWriter undo(r1, 1, 1);
        undo.AddTemporary(0, ".sequora-1-0.tmp");
        undo.Start();
        undo.Outcomes().Finish("undo_end", 1, 0);
      }
      const std::vector<TRecordFile> listed = RecordFiles(folder);
      const std::string r3 = Write({"/p"}, Numbered(3), &none);
      const auto own = static_cast<std::int64_t>(fs::file_size(test::FsPath(r3)));
      const auto all = static_cast<std::int64_t>(fs::file_size(test::FsPath(r1)) +
                                                 fs::file_size(test::FsPath(r2))) +
                       own;
      PruneRecords(listed, {r3, "", 0, own}, kRecordsKept, fits ? all : all - 1);
      EXPECT_EQ(test::Exists(test::FsPath(r1)), fits);
      EXPECT_TRUE(test::Exists(test::FsPath(r2)));
      EXPECT_TRUE(test::Exists(test::FsPath(r3)));
    }
  }
}

// Only the names runs give their records are records: other files in the runs folder are
// neither listed, nor numbered after, nor removed; a number no run can take is no record's.
TEST_F(RecordTest, OnlyTheNamesRunsGiveAreRecords) {
  const std::string folder = state_.Path().string();
  const std::string head = "{\"journal\":\"sequora-run\",\"version\":2,\"rows\":0}\n";
  const char* const others[] = {"notes.jsonl",
                                "run-zz.jsonl",
                                "RUN-00000003.jsonl",
                                "run-3.jsonl",
                                "run-000000003.jsonl",
                                "run-00000000.jsonl",
                                "run--0000003.jsonl",
                                "run-00000003.jsonl.bak",
                                "run-18446744073709551615.jsonl",
                                "run-1000000000000000.jsonl",
                                "lock",
                                "2026121-174632-123456-ab12.jsonl",
                                "20261215-174632-123457-AB12.jsonl"};
  for (const char* name : others) state_.Write(name, head);
  state_.Write("20261215-174632-123456-ab12.jsonl", head);
  const std::vector<std::size_t> none;
  const std::string r1 = Write({"/p"}, Numbered(1), &none);
  const std::string r2 = Write({"/p"}, Numbered(1), &none);
  const std::vector<TRecordFile> records = RecordFiles(folder);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Id, "20261215-174632-123456-ab12");
  EXPECT_EQ(records[1].Id, "1");
  EXPECT_EQ(records[2].Path, r2);
  EXPECT_EQ(NextRunNumber(records), 3u);
  const std::string r3 = Write({"/p"}, Numbered(1), &none);
  PruneRecords(records, {r3, "3", 3, 1}, 1, kRecordBytesKept);
  EXPECT_EQ(RecordFiles(folder).size(), 1u);
  for (const char* name : others) EXPECT_TRUE(test::Exists(state_.Path() / name)) << name;

  // The last number a run may take is refused in words, not wrapped round.
  state_.Write(RecordFileName(kLastRunNumber), head);
  EXPECT_THROW(NextRunNumber(RecordFiles(folder)), TRecordError);
}

// A real run after a hundred records that claim later times, and a file whose name claims the
// greatest number: its record is written, kept, and it is the run an undo takes back.
TEST_F(RecordTest, ARunIsRecordedAfterAnyRecordsThereAndTakenBackFirst) {
  for (int i = 0; i < 100; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "29991231-2359%02d-%06d-abcd.jsonl", i % 60, i);
    state_.Write(name,
                 "{\"journal\":\"sequora-run\",\"version\":1,\"started\":\"2999-12-31T23:59:59Z\","
                 "\"rows\":1}\n{\"row\":0,\"folder\":\"/x\",\"old\":\"a\",\"new\":\"b\","
                 "\"device\":1,\"file_id\":2}\n");
  }
  state_.Write("run-18446744073709551615.jsonl",
               "{\"journal\":\"sequora-run\",\"version\":2,\"rows\":1}\n");
  TempDir files;
  TFileList list;
  list.AddToBatch(files.Write("a.txt", "A"));
  list.EndBatch();
  TNewNames names;
  names.Text() = "1.txt";
  names.EndName();
  TRunOptions options;
  options.Record = true;
  options.RecordFolder = state_.Path().string();
  const TRunOutcomes outcomes = RunRenames(list, std::move(names), options);
  ASSERT_TRUE(test::Exists(test::FsPath(outcomes.RecordPath())));
  EXPECT_EQ(outcomes.RunId(), "1");
  const auto undo = RecordToUndo(state_.Path().string());
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->Path, outcomes.RecordPath());
  EXPECT_EQ(RecordFiles(state_.Path().string()).size(), kRecordsKept);
}

TEST_F(RecordTest, ARecordThatCannotBeWrittenIsNoRecord) {
  const std::string notAFolder = state_.Write("runs", "a file where the folder should be");
  EXPECT_THROW(TRecordWriter(notAFolder, 1, "list", 0, 0), TRecordError);
#ifndef _WIN32
  if (::geteuid() == 0) return;  // root writes into any folder
  ASSERT_EQ(::chmod(state_.Path().c_str(), 0500), 0);
  EXPECT_THROW(TRecordWriter(state_.Path().string(), 1, "list", 0, 0), TRecordError);
  ::chmod(state_.Path().c_str(), 0700);
#endif
}

#ifndef _WIN32
// The runs folder is the user's own: one that others may write to (or a record they may
// change) is refused, so nobody else can tell an undo what to rename.
TEST_F(RecordTest, ARunsFolderOthersMayWriteIsRefused) {
  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string before = saved ? saved : "";
  ::setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
  const std::string runs = platform::RunsFolder();
  EXPECT_EQ(runs, state_.Path().string() + "/sequora/runs");
  const struct {
    std::string path;
    mode_t mode;
  } cases[] = {{runs, 0777}, {runs, 0720}, {state_.Path().string() + "/sequora", 0707}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
    EXPECT_THROW(platform::RunsFolder(), platform::TStateFileError);
    EXPECT_THROW(platform::ExistingRunsFolder(), platform::TStateFileError);
    ::chmod(c.path.c_str(), 0700);
  }
  const std::string record = Write({"/p"}, Numbered(1));
  ASSERT_EQ(::chmod(record.c_str(), 0666), 0);
  EXPECT_THROW(ReadRecordedRun(record), TRecordError);
  EXPECT_TRUE(SummarizeRecordedRun(record).Damaged);
  if (saved) {
    ::setenv("XDG_STATE_HOME", before.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}
#endif

#ifdef _WIN32
// The runs folder is the user's own: one whose access list lets everyone write to it is
// refused, so nobody else can tell an undo what to rename.
TEST_F(RecordTest, ARunsFolderOthersMayWriteIsRefused) {
  wchar_t saved[MAX_PATH + 1] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH + 1);
  SetEnvironmentVariableW(L"LOCALAPPDATA", state_.Path().wstring().c_str());
  const std::string runs = platform::RunsFolder();
  // Everyone may write: the user's full access, and a change for the world beside it.
  EXPLICIT_ACCESSW entries[2] = {};
  BuildExplicitAccessWithNameW(&entries[0], const_cast<wchar_t*>(L"CURRENT_USER"), GENERIC_ALL,
                               SET_ACCESS, NO_INHERITANCE);
  BuildExplicitAccessWithNameW(&entries[1], const_cast<wchar_t*>(L"EVERYONE"), FILE_GENERIC_WRITE,
                               SET_ACCESS, NO_INHERITANCE);
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(2, entries, nullptr, &acl), ERROR_SUCCESS);
  std::wstring path = test::FsPath(runs).wstring();
  ASSERT_EQ(SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr),
            ERROR_SUCCESS);
  LocalFree(acl);
  EXPECT_THROW(platform::RunsFolder(), platform::TStateFileError);
  EXPECT_THROW(platform::ExistingRunsFolder(), platform::TStateFileError);
  SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
}
#endif

}  // namespace
}  // namespace sequora::test
