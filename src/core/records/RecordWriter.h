// RecordWriter: the record of a renaming run, written and made durable before the first rename, so
// that the run can be taken back even after a crash in the middle of it. One JSON Lines file
// per run in the user's runs folder; an undo appends its own part to it.
//
// The lines of a record (version 3), in the order they are written:
//   {"journal":"sequora-run","version":3,"id":"42","seq":42,"started":"2026-12-15T17:46:32Z",
//    "order":"safe","rows":2,"folders":1,"row":["index","folder","old","new","file","size",
//    "birth","links","written","temp"]}                     the head
//   {"folder":0,"path":"/home/me/photos","device":2049,"id":131,"birth":1734284792123456}
//                                                           each folder once, with "rule":
//                                                           "inode-size-time", "size-time" or
//                                                           "size"
//                                                           where its file system needs more
//                                                           than inode and birth time to tell
//                                                           a file (platform::TIdentityRule)
//   [4,0,"b.jpg","a.jpg",5678,1234,1734284792123456,1]      each row to be tried, in the order
//   [7,0,"a.jpg","b.jpg",5679,99,0,1,".sequora-7.tmp"]      its last step is taken; the fields
//   [8,1,"c.jpg","d.jpg",3,12,0,1,1734284792123456]         as "row" names them ("file" is the
//                                                           inode, or [device, inode] when the
//                                                           file is on another device than its
//                                                           folder; "size" null when unknown;
//                                                           "birth" 0 when unknown; "written",
//                                                           the last write as a stamp, only in
//                                                           the rows of a folder whose rule
//                                                           looks at it; a name that is no
//                                                           UTF-8 is {"hex":"..."})
//   {"check":"9c0f...","rows":2}                            after every 256 rows and the last:
//                                                           FNV-1a of those rows' lines
//     --- on the disk (one write, one sync) before the first rename ---
//   {"failed":1,"error":"File exists","code":[2,183,17]}    a row that failed (ordinal)
//   {"done":256,"renamed":250,"failed":6}                   every 256 rows taken
//   {"end":"2026-12-15T17:46:33Z","renamed":1,"unchanged":0,"failed":1}
//   {"undo":1,"started":"...","moves":2}                    an undo, then the temporary names
//   {"undo_temp":1,"name":".sequora-1-2.tmp"}               it parks rows under (ordinals)
//     --- on the disk before the undo's first rename ---
//   {"undo_failed":0,"error":"...","code":[...]}
//   {"undo_end":1,"ended":"...","renamed":1,"unchanged":0,"failed":1,"damaged":0}
// Only the head and rows (and an undo's head) are synced: a lost later line reads as a run (or
// undo) that died, which an undo handles by looking at the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "components/kcTypes.h"
#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"
#include "platform/PinnedFolder.h"
#include "platform/StateFiles.h"

namespace sequora {

inline constexpr int kRecordVersion = 3;
// Old records go when a new run starts: beyond the newest 100, and beyond 512 MB in all (the
// newest record always stays). The length of every record kept takes a system call each; a run
// counts them on every eighth run number and whenever its own record is longer than one
// hundredth of the allowance, so that the folder passes the allowance by at most seven such
// shares, and the usual small run does not look at a hundred files.
inline constexpr std::size_t kRecordsKept = 100;
inline constexpr std::int64_t kRecordBytesKept = std::int64_t{512} << 20;
inline constexpr std::uint64_t kRecordBytesCountedEvery = 8;
// Rows between two check lines, and between two progress lines.
inline constexpr std::size_t kRecordBlock = 256;

// The record could not be written or read: nothing was renamed on its word. Code() is the
// system's code where a system call failed.
class TRecordError : public Exception {
 public:
  using Exception::Exception;
};

// Runs `step` on the files of the runs folder: a state file that fails it stops it as a record
// error, with the state file's words and the system's code. Every place where a record is made,
// written, read or locked goes through here, so that those who run or undo meet one error.
template <typename TStep>
decltype(auto) AsRecordStep(TStep&& step) {
  try {
    return step();
  } catch (const platform::TStateFileError& error) {
    throw TRecordError(error.what(), error.Code());
  }
}

// The hash of a check line: 64-bit FNV-1a, continued over each row line as written.
std::uint64_t ContinueCheck(std::uint64_t hash, std::string_view bytes);
inline constexpr std::uint64_t kCheckStart = 0xcbf29ce484222325ull;

// The progress of rows whose last step has been taken, written as lines that go to the file
// every kRecordBlock rows but are not synced: failures as they are settled, a "done" line per
// block, an end line with the counts. A run and an undo each have one.
class TOutcomeLines {
 public:
  TOutcomeLines(platform::TDurableFile& file, std::string_view prefix)
      : file_(file), prefix_(prefix) {}
  // The row with this ordinal is settled; `stranded` is where a row that could go neither on
  // nor back now is.
  void Settle(std::size_t ordinal, TRenameResult result, const TRowError& error,
              std::string_view stranded);
  // Rows that failed without a line of their own: rows an undo cannot read from a damaged record.
  void FailUnlisted(std::size_t rows) { counts_.Failed += rows; }
  // The end line: written, not synced. Throws TRecordError when it cannot be written.
  void Finish(std::string_view endKey, std::size_t attempt, std::size_t damaged);
  const TResultCounts& Counts() const { return counts_; }

 private:
  void Flush();
  platform::TDurableFile& file_;
  std::string prefix_;  // "" for a run, "undo_" for an undo
  std::string text_;
  TResultCounts counts_;
  std::size_t settled_ = 0;
  bool writeFailed_ = false;
};

// Writes a run's record: the constructor makes the file of run `seq` in the runs folder
// `folder` (the next number when a file has that name already), AddFolder and AddRow collect the
// head's folders and rows, Start writes them and puts them on the disk (one write, one sync); the
// outcomes follow through Outcomes(). Every failure to write throws TRecordError; a record that
// was never started (its start failed, or the run stopped before it) is removed again.
class TRecordWriter {
 public:
  TRecordWriter(const std::string& folder, std::uint64_t seq, std::string_view order,
                std::size_t rows, std::size_t folders);
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;
  ~TRecordWriter();

  void AddFolder(std::string_view path, const platform::TFileIdentity& identity,
                 platform::TIdentityRule rule = platform::TIdentityRule::InodeBirth);
  void AddRow(std::size_t index, std::uint32_t folder, std::string_view oldName,
              std::string_view newName, std::string_view temporary,
              const platform::TFileIdentity& file, std::optional<std::int64_t> size,
              std::uint32_t links, std::optional<std::int64_t> written = std::nullopt);
  void Start();
  TOutcomeLines& Outcomes() { return outcomes_; }

  const std::string& Path() const { return file_.Path(); }
  const std::string& Id() const { return id_; }
  // What this writer has put in the file so far.
  std::int64_t Bytes() const { return written_; }

 private:
  void EndBlock();
  void WriteChunk();

  platform::TDurableFile file_;
  std::string folder_;
  std::string id_;
  std::string text_;
  std::vector<platform::TFileIdentity> folderIdentities_;
  std::uint64_t check_ = kCheckStart;
  std::size_t inBlock_ = 0;
  std::int64_t written_ = 0;
  bool started_ = false;
  TOutcomeLines outcomes_;
};

// Appends an undo's head to a run's record: the undo's number (one more than the undos before
// it), how many rows it moves, and the temporary names it parks rows under, on the disk before
// its first rename; its outcomes follow through Outcomes(). Throws TRecordError.
class TUndoWriter {
 public:
  TUndoWriter(const std::string& path, std::size_t attempt, std::size_t moves);
  TUndoWriter(const TUndoWriter&) = delete;
  TUndoWriter& operator=(const TUndoWriter&) = delete;
  void AddTemporary(std::size_t ordinal, std::string_view name);
  void Start();
  TOutcomeLines& Outcomes() { return outcomes_; }
  std::size_t Attempt() const { return attempt_; }

 private:
  platform::TDurableFile file_;
  std::size_t attempt_;
  std::string text_;
  TOutcomeLines outcomes_;
};

// Appends a name as a JSON string, or as {"hex":"..."} when it is not UTF-8 (a Linux name may
// be any bytes), so that it reads back exactly.
void AppendRecordedName(std::string& out, std::string_view name);

// A folder's rule as a record names it ("inode-birth", "inode-size-time", "size-time"), and the
// rule of a name; none for a name that is no rule.
std::string_view RuleName(platform::TIdentityRule rule);
std::optional<platform::TIdentityRule> RuleOfName(std::string_view name);

// The time now as the records write it: UTC, ISO 8601, to the second.
std::string UtcNowText();

// A record's file name for a run number, and the run number (its id) of a file name; none for
// a name that is no record of this version (nor a run number's own spelling of it, nor a number
// past kLastRunNumber). Older records are named by their start time
// ("20261215-174632-123456-ab12.jsonl"); their id is that name without the extension.
inline constexpr std::uint64_t kLastRunNumber = 999'999'999'999'999;
std::string RecordFileName(std::uint64_t seq);
std::optional<std::uint64_t> SeqOfFileName(std::string_view name);
inline constexpr std::string_view kRecordExtension = ".jsonl";

}  // namespace sequora
