// RecordReader: a run's record read back a line at a time: the head, then the lines of its
// version (the current versions here, the first in FirstVersionReader), then what the rows that
// were read say about how far the run came.
#include "core/records/RecordReader.h"

#include <algorithm>
#include <charconv>

#include "core/json/JsonCursor.h"
#include "core/records/FirstVersionReader.h"
#include "core/records/RecordLines.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// Reads the lines of a record of the second or a later version: its folders, its rows in blocks
// confirmed by check lines, then the run's outcomes and an undo's part.
class TCurrentReader {
 public:
  TCurrentReader(TRecordedRun& run, TUndoPart& undo) : run_(run), undo_(undo) {}

  void Line(const TRecordLine& line) {
    const char first = line.Text.empty() ? '\0' : line.Text.front();
    if (inRows_ && (first == '[' || line.TooLong) && !sawRecordsAfterRows_) {
      Row(line);
      return;
    }
    TFlatLine& record = record_;
    if (line.TooLong || !record.Parse(line.Text)) return;  // a line after the rows: no loss
    const std::string& key = record.FirstKey();
    if (inRows_ && key == "folder") {
      Folder(record);
    } else if (inRows_ && key == "check") {
      Check(record);
    } else {
      if (inRows_) EndRowsSection();
      sawRecordsAfterRows_ = true;
      Outcome(record);
    }
  }

  bool SawRecordsAfterRows() const { return sawRecordsAfterRows_; }

  // Once every line is read: rows after the last check line were never confirmed; failures
  // after the last progress line count too. True when the last block of rows was unconfirmed.
  bool Finish() {
    const bool lastBlockUnconfirmed = inRows_ && blockStart_ < run_.Rows.size();
    EndRowsSection();
    run_.Counts.Failed += failedSinceMark_;
    return lastBlockUnconfirmed;
  }

 private:
  void Folder(const TFlatLine& record) {
    const std::string* path = record.String("path");
    const auto index = record.Number("folder");
    if (!path || !index || *index != run_.Folders.size()) {
      run_.Folders.push_back({});  // rows of this folder cannot be placed
      return;
    }
    platform::TIdentityRule rule = platform::TIdentityRule::InodeBirth;
    if (const std::string* ruleName = record.String("rule")) {
      const auto named = RuleOfName(*ruleName);
      if (!named) {
        // A rule this program does not know cannot tell its files: they are left alone.
        run_.Folders.push_back({});
        return;
      }
      rule = *named;
    }
    run_.Folders.push_back({*path,
                            {record.Number("device").value_or(0), record.Number("id").value_or(0),
                             record.Number("birth").value_or(0)},
                            rule});
  }

  void Row(const TRecordLine& line) {
    std::optional<TRecordedRow> row;
    if (!line.TooLong) row = ParseRow(line.Text);
    if (!row) {
      row.emplace();
      row->Damaged = true;
      row->NamesAt = static_cast<std::uint32_t>(run_.Names.size());
    }
    if (!line.TooLong) {
      check_ = ContinueCheck(check_, line.Text);
      check_ = ContinueCheck(check_, "\n");
    }
    run_.Rows.push_back(*row);
    ++inBlock_;
  }

  // A row line, its names kept in the run's Names; none (nothing kept) when it cannot be read.
  std::optional<TRecordedRow> ParseRow(std::string_view text) {
    TRecordedRow row;
    TJsonCursor cursor(text);
    if (!cursor.Take('[')) return std::nullopt;
    const auto index = cursor.Unsigned();
    if (!index || *index > 0xFFFFFFFFu || !cursor.Take(',')) return std::nullopt;
    const auto folder = cursor.Unsigned();
    if (!folder || *folder >= run_.Folders.size() || !cursor.Take(',')) return std::nullopt;
    row.Index = static_cast<std::uint32_t>(*index);
    row.Folder = static_cast<std::uint32_t>(*folder);
    // Each name is kept before the next is read: a name's view holds only until then.
    const std::optional<std::string_view> oldName = names_.Read(cursor);
    if (!oldName || !cursor.Take(',')) return std::nullopt;
    oldName_.assign(*oldName);
    const std::optional<std::string_view> newName = names_.Read(cursor);
    if (!newName || !cursor.Take(',')) return std::nullopt;
    newName_.assign(*newName);
    row.File.Device = run_.Folders[row.Folder].Identity.Device;
    if (cursor.Take('[')) {
      const auto device = cursor.Unsigned();
      if (!device || !cursor.Take(',')) return std::nullopt;
      row.File.Device = *device;
      const auto inode = cursor.Unsigned();
      if (!inode || !cursor.Take(']')) return std::nullopt;
      row.File.Index = *inode;
    } else {
      const auto inode = cursor.Unsigned();
      if (!inode) return std::nullopt;
      row.File.Index = *inode;
    }
    if (!cursor.Take(',')) return std::nullopt;
    if (!cursor.Null()) {
      const auto size = cursor.Signed();
      if (!size || *size < 0) return std::nullopt;
      row.Size = *size;
      row.HasSize = true;
    }
    if (!cursor.Take(',')) return std::nullopt;
    const auto birth = cursor.Unsigned();
    if (!birth || !cursor.Take(',')) return std::nullopt;
    row.File.Birth = *birth;
    const auto links = cursor.Unsigned();
    if (!links || *links > 0xFFFFFFFFu) return std::nullopt;
    row.Links = static_cast<std::uint32_t>(*links);
    std::string_view temporary;
    if (cursor.Take(',')) {
      const char next = cursor.Peek();
      bool more = true;
      if (run_.Version >= 3 && (next == '-' || (next >= '0' && next <= '9'))) {
        const auto written = cursor.Signed();
        if (!written || *written == 0) return std::nullopt;
        row.Written = *written;
        more = cursor.Take(',');
      }
      if (more) {
        const std::optional<std::string_view> name = names_.Read(cursor);
        if (!name) return std::nullopt;
        temporary = *name;
      }
    }
    if (!cursor.Take(']') || !cursor.AtEnd()) return std::nullopt;
    return WithNames(row, run_.Names, oldName_, newName_, temporary);
  }

  void Check(const TFlatLine& record) {
    const std::string* hex = record.String("check");
    const auto rows = record.Number("rows");
    std::uint64_t expected = 0;
    const bool readable =
        hex && hex->size() == 16 &&
        std::from_chars(hex->data(), hex->data() + 16, expected, 16).ec == std::errc();
    if (!readable || rows != inBlock_ || expected != check_) {
      MarkBlockDamaged();
    } else {
      blockStart_ = run_.Rows.size();
    }
    check_ = kCheckStart;
    inBlock_ = 0;
  }

  void MarkBlockDamaged() {
    for (std::size_t k = blockStart_; k < run_.Rows.size(); ++k) run_.Rows[k].Damaged = true;
    blockStart_ = run_.Rows.size();
  }

  void EndRowsSection() {
    if (!inRows_) return;
    inRows_ = false;
    // Rows after the last check line were never confirmed.
    if (blockStart_ < run_.Rows.size()) MarkBlockDamaged();
    for (const TRecordedRow& row : run_.Rows) run_.DamagedRows += row.Damaged ? 1 : 0;
  }

  void Outcome(const TFlatLine& record) {
    const std::string& key = record.FirstKey();
    if (key == "failed" || key == "done" || key == "end") {
      if (key == "failed") {
        ++failedSinceMark_;
        if (const auto ordinal = record.Number("failed"); ordinal && *ordinal < run_.Rows.size()) {
          run_.RunFailed.resize(run_.Rows.size());
          run_.RunFailed[*ordinal] = true;
        }
      }
      if (key == "done" || key == "end") {
        // Each carries the counts of every row before it.
        run_.Counts.Renamed = record.Number("renamed").value_or(0);
        run_.Counts.Failed = record.Number("failed").value_or(0);
        run_.Counts.Unchanged = record.Number("unchanged").value_or(0);
        failedSinceMark_ = 0;
      }
      if (key == "end") run_.Ended = true;
    } else {
      undo_.Line(record);
    }
  }

  TRecordedRun& run_;
  TUndoPart& undo_;
  TFlatLine record_;
  TNameReader names_;
  std::string oldName_, newName_;
  bool inRows_ = true;
  bool sawRecordsAfterRows_ = false;
  std::uint64_t check_ = kCheckStart;
  std::size_t inBlock_ = 0;
  std::size_t blockStart_ = 0;
  std::size_t failedSinceMark_ = 0;
};

// What the rows read say about how far the run came, in every version. `sawRecordsAfterRows`:
// a line after the rows was read; `lastBlockUnconfirmed`: the last rows had no check line.
void SettleRows(TRecordedRun& run, bool sawRecordsAfterRows, bool lastBlockUnconfirmed) {
  const std::size_t read = run.Rows.size();
  if (!sawRecordsAfterRows && (read < run.DeclaredRows || lastBlockUnconfirmed)) {
    // The record ends inside its head: the run stopped while writing it, and nothing was
    // renamed on its word (renaming begins once the head is whole on the disk) - or it was
    // cut since. Only the files can tell which (an undo looks).
    run.RenamingBegan = false;
  }
  if (run.RenamingBegan && read < run.DeclaredRows) run.DamagedRows += run.DeclaredRows - read;
  if (!run.RenamingBegan) {
    // Nothing was renamed on the word of this head: what of it cannot be read is no loss.
    std::erase_if(run.Rows, [](const TRecordedRow& row) { return row.Damaged; });
    run.DamagedRows = 0;
  }
}

// Storage for the rows a record declares, made once: growing a million rows step by step
// would hold the old storage and the new at once. What the file cannot hold is not reserved
// (no row line is shorter than kShortestRow bytes, nor has less than kRowFrame beside its names).
void ReserveRows(TRecordedRun& run, std::int64_t fileSize) {
  if (run.Version < 2 || fileSize <= 0) return;
  constexpr std::size_t kShortestRow = 20, kRowFrame = 40;
  const auto size = static_cast<std::size_t>(fileSize);
  const std::size_t rows = std::min(run.DeclaredRows, size / kShortestRow);
  run.Rows.reserve(rows);
  if (size > rows * kRowFrame) run.Names.reserve(size - rows * kRowFrame);
}

// The lines after the head, each to `reader`. A torn last line is the crash the record is there
// for; an empty line is the one an undo's part starts with.
template <typename TReader>
void ReadBody(TLineReader& lines, TReader& reader) {
  while (const std::optional<TRecordLine> line = lines.Next()) {
    if (line->Torn && !line->TooLong) break;
    if (line->Text.empty() && !line->TooLong) continue;
    reader.Line(*line);
  }
}

}  // namespace

TRecordedRun ReadRecordedRun(const std::string& path) {
  TRecordedRun run;
  run.Path = path;
  run.Id = IdOfPath(path);
  return AsRecordStep([&] {
    platform::TFileReader file = platform::TFileReader::Open(path);
    run.Bytes = file.Size();
    TLineReader lines(file);
    const std::optional<TRecordLine> first = lines.Next();
    if (!first || first->Torn) {
      // A run that stopped before its first line was whole: its renaming had not begun (it
      // begins once the record is on the disk), so it is a run of no rows that never ended.
      run.Version = kRecordVersion;
      run.RenamingBegan = false;
      return std::move(run);
    }
    const std::optional<TRecordHead> head = ReadRecordHead(*first);
    if (!head) throw TRecordError(path + " is not a run record");
    run.Version = head->Version;
    if (!head->Id.empty()) run.Id = head->Id;
    run.Seq = head->Seq;
    run.Started = head->Started;
    run.Order = head->Order;
    run.DeclaredRows = head->Rows;
    TUndoPart undo(run);
    if (run.Version == 1) {
      TFirstVersionReader reader(run, undo);
      ReadBody(lines, reader);
      SettleRows(run, reader.SawRecordsAfterRows(), false);
      reader.Finish();
    } else {
      ReserveRows(run, file.Size());
      TCurrentReader reader(run, undo);
      ReadBody(lines, reader);
      const bool lastBlockUnconfirmed = reader.Finish();
      SettleRows(run, reader.SawRecordsAfterRows(), lastBlockUnconfirmed);
    }
    undo.Finish();
    run.RunFailed.resize(run.Rows.size());
    return std::move(run);
  });
}

}  // namespace sequora
