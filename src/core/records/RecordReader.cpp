// RecordReader: a run's record read back a line at a time.
#include "core/records/RecordReader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "core/json/JsonCursor.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// No line of a record is longer (a folder path of the system's greatest length, every byte
// escaped); a longer one is damage, passed over without being kept.
constexpr std::size_t kMaxLine = std::size_t{64} << 10;
constexpr std::size_t kBlock = std::size_t{64} << 10;
// How much of a record's head and end a summary reads.
constexpr std::size_t kSummaryWindow = std::size_t{64} << 10;
constexpr std::size_t kSummaryFolders = 3;

// The lines of a file, read in blocks. A line too long to be a record's is given as damaged
// without its text; the last line is "torn" when the file does not end with a line end.
class TLineReader {
 public:
  explicit TLineReader(platform::TFileReader& file) : file_(file) {}

  struct TLine {
    std::string_view Text;
    bool TooLong = false;
    bool Torn = false;
  };

  bool Next(TLine& line) {
    line = TLine{};
    bool skipping = false;
    for (;;) {
      const std::size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        if (skipping) {
          at_ = end + 1;
          line.TooLong = true;
          return true;
        }
        line.Text = std::string_view(buffer_).substr(at_, end - at_);
        at_ = end + 1;
        if (line.Text.size() > kMaxLine) {
          line.Text = {};
          line.TooLong = true;
        }
        return true;
      }
      if (buffer_.size() - at_ > kMaxLine) {
        // Longer than any record line: what is read of it goes, the rest is passed over.
        skipping = true;
        buffer_.clear();
        at_ = 0;
      }
      if (eof_) {
        if (skipping) {
          line.TooLong = true;
          line.Torn = true;
          return true;
        }
        if (at_ >= buffer_.size()) return false;
        line.Text = std::string_view(buffer_).substr(at_);
        line.Torn = true;
        at_ = buffer_.size();
        return true;
      }
      buffer_.erase(0, at_);
      at_ = 0;
      const std::size_t had = buffer_.size();
      buffer_.resize(had + kBlock);
      const std::size_t got = file_.Read(buffer_.data() + had, kBlock);
      buffer_.resize(had + got);
      if (got == 0) eof_ = true;
    }
  }

 private:
  platform::TFileReader& file_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool eof_ = false;
};

bool HexValue(char c, unsigned& value) {
  if (c >= '0' && c <= '9') {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

// A recorded name: a JSON string, or {"hex":"..."} for bytes that are no UTF-8.
bool ReadName(TJsonCursor& cursor, std::string& out) {
  if (cursor.Peek() != '{') return cursor.String(out);
  std::string hex;
  bool found = false;
  const bool read = cursor.Object([&](std::string_view key) {
    if (key != "hex") return cursor.Skip();
    found = cursor.String(hex);
    return found;
  });
  if (!read || !found || hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned high = 0, low = 0;
    if (!HexValue(hex[i], high) || !HexValue(hex[i + 1], low)) return false;
    out += static_cast<char>(high << 4 | low);
  }
  return true;
}

std::optional<TRenameResult> ResultOfWord(std::string_view word) {
  if (word == "renamed") return TRenameResult::Renamed;
  if (word == "unchanged") return TRenameResult::Unchanged;
  if (word == "failed") return TRenameResult::Failed;
  return std::nullopt;
}

// The members of a one-level object that a record line is: numbers and strings by key; nested
// values are passed over. False when the line is no such object.
struct TFlatLine {
  std::vector<std::pair<std::string, std::string>> Strings;
  std::vector<std::pair<std::string, std::uint64_t>> Numbers;
  std::string FirstKey;

  bool Parse(std::string_view text) {
    Strings.clear();
    Numbers.clear();
    FirstKey.clear();
    TJsonCursor cursor(text);
    std::string value;
    const bool read = cursor.Object([&](std::string_view key) {
      if (FirstKey.empty()) FirstKey = key;
      const char next = cursor.Peek();
      if (next == '"' || next == '{') {
        if (next == '{' && key != "path" && key != "name") return cursor.Skip();
        if (!ReadName(cursor, value)) return false;
        Strings.emplace_back(key, value);
        return true;
      }
      if (next >= '0' && next <= '9') {
        const auto number = cursor.Unsigned();
        if (!number) return cursor.Skip();
        Numbers.emplace_back(key, *number);
        return true;
      }
      return cursor.Skip();
    });
    return read && cursor.AtEnd();
  }
  const std::string* String(std::string_view key) const {
    for (const auto& [name, text] : Strings) {
      if (name == key) return &text;
    }
    return nullptr;
  }
  std::optional<std::uint64_t> Number(std::string_view key) const {
    for (const auto& [name, number] : Numbers) {
      if (name == key) return number;
    }
    return std::nullopt;
  }
  bool Has(std::string_view key) const { return String(key) || Number(key); }
};

// Reads records of both versions into a TRecordedRun.
class TRunReader {
 public:
  explicit TRunReader(TRecordedRun& run) : run_(run) {}

  // Takes the first line; false when it is no record's head.
  bool Head(const TLineReader::TLine& line) {
    TFlatLine head;
    if (line.TooLong || !head.Parse(line.Text)) return false;
    const std::string* journal = head.String("journal");
    if (!journal || *journal != "sequora-run") return false;
    run_.Version = static_cast<int>(head.Number("version").value_or(1));
    if (run_.Version < 1 || run_.Version > kRecordVersion) return false;
    if (const std::string* id = head.String("id")) run_.Id = *id;
    run_.Seq = head.Number("seq").value_or(0);
    if (const std::string* started = head.String("started")) run_.Started = *started;
    const std::string* order = head.String("order");
    run_.Order = order ? *order : "list";
    run_.DeclaredRows = head.Number("rows").value_or(0);
    return true;
  }

  void Line(const TLineReader::TLine& line) {
    if (line.Text.empty() && !line.TooLong) return;  // the line an undo starts with
    if (run_.Version == 1) {
      LineOfVersion1(line);
    } else {
      LineOfVersion2(line);
    }
  }

  void Finish() {
    bool lastBlockUnconfirmed = false;
    if (run_.Version >= 2) {
      lastBlockUnconfirmed = inRows_ && blockStart_ < run_.Rows.size();
      EndRowsSection();
      run_.Counts.Failed += failedSinceMark_;
    }
    const std::size_t read = run_.Rows.size();
    if (!sawRecordsAfterRows_ && (read < run_.DeclaredRows || lastBlockUnconfirmed)) {
      // The record ends inside its head: the run stopped while writing it, and nothing was
      // renamed on its word (renaming begins once the head is whole on the disk) - or it was
      // cut since. Only the files can tell which (an undo looks).
      run_.RenamingBegan = false;
    }
    if (run_.RenamingBegan && read < run_.DeclaredRows) {
      run_.DamagedRows += run_.DeclaredRows - read;
    }
    if (!run_.RenamingBegan) {
      // Nothing was renamed on the word of this head: what of it cannot be read is no loss.
      std::erase_if(run_.Rows, [](const TRecordedRow& row) { return row.Damaged; });
      run_.DamagedRows = 0;
    }
    if (run_.Version == 1) FinishVersion1();
    if (run_.Undos > 0 && undoEnded_ < run_.Undos) run_.Undone = TUndoState::Interrupted;
    run_.RunFailed.resize(run_.Rows.size());
  }

 private:
  // --- version 2 ---
  void LineOfVersion2(const TLineReader::TLine& line) {
    const char first = line.Text.empty() ? '\0' : line.Text.front();
    if (inRows_ && (first == '[' || line.TooLong) && !sawRecordsAfterRows_) {
      Row(line);
      return;
    }
    TFlatLine record;
    if (line.TooLong || !record.Parse(line.Text)) {
      damagedLine_ = true;
      return;
    }
    const std::string& key = record.FirstKey;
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

  void Folder(const TFlatLine& record) {
    const std::string* path = record.String("path");
    const auto index = record.Number("folder");
    if (!path || !index || *index != run_.Folders.size()) {
      damagedLine_ = true;
      run_.Folders.push_back({});  // rows of this folder cannot be placed
      return;
    }
    platform::TIdentityRule rule = platform::TIdentityRule::InodeBirth;
    if (const std::string* ruleName = record.String("rule")) {
      const auto named = RuleOfName(*ruleName);
      if (!named) {
        // A rule this program does not know cannot tell its files: they are left alone.
        damagedLine_ = true;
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

  void Row(const TLineReader::TLine& line) {
    TRecordedRow row;
    if (line.TooLong || !ParseRow(line.Text, row)) {
      row = TRecordedRow{};
      row.Damaged = true;
      row.NamesAt = static_cast<std::uint32_t>(run_.Names.size());
    }
    if (!line.TooLong) {
      check_ = ContinueCheck(check_, line.Text);
      check_ = ContinueCheck(check_, "\n");
    }
    run_.Rows.push_back(row);
    ++inBlock_;
  }

  bool ParseRow(std::string_view text, TRecordedRow& row) {
    TJsonCursor cursor(text);
    if (!cursor.Take('[')) return false;
    const auto index = cursor.Unsigned();
    if (!index || *index > 0xFFFFFFFFu || !cursor.Take(',')) return false;
    const auto folder = cursor.Unsigned();
    if (!folder || *folder >= run_.Folders.size() || !cursor.Take(',')) return false;
    row.Index = static_cast<std::uint32_t>(*index);
    row.Folder = static_cast<std::uint32_t>(*folder);
    if (!ReadName(cursor, oldName_) || !cursor.Take(',') || !ReadName(cursor, newName_) ||
        !cursor.Take(',')) {
      return false;
    }
    row.File.Device = run_.Folders[row.Folder].Identity.Device;
    if (cursor.Take('[')) {
      const auto device = cursor.Unsigned();
      if (!device || !cursor.Take(',')) return false;
      row.File.Device = *device;
      const auto inode = cursor.Unsigned();
      if (!inode || !cursor.Take(']')) return false;
      row.File.Index = *inode;
    } else {
      const auto inode = cursor.Unsigned();
      if (!inode) return false;
      row.File.Index = *inode;
    }
    if (!cursor.Take(',')) return false;
    if (!cursor.Null()) {
      const auto size = cursor.Signed();
      if (!size || *size < 0) return false;
      row.Size = *size;
      row.HasSize = true;
    }
    if (!cursor.Take(',')) return false;
    const auto birth = cursor.Unsigned();
    if (!birth || !cursor.Take(',')) return false;
    row.File.Birth = *birth;
    const auto links = cursor.Unsigned();
    if (!links || *links > 0xFFFFFFFFu) return false;
    row.Links = static_cast<std::uint32_t>(*links);
    temporary_.clear();
    if (cursor.Take(',')) {
      const char next = cursor.Peek();
      bool more = true;
      if (run_.Version >= 3 && (next == '-' || (next >= '0' && next <= '9'))) {
        const auto written = cursor.Signed();
        if (!written || *written == 0) return false;
        row.Written = *written;
        more = cursor.Take(',');
      }
      if (more && !ReadName(cursor, temporary_)) return false;
    }
    if (!cursor.Take(']') || !cursor.AtEnd()) return false;
    return KeepNames(row, oldName_, newName_, temporary_);
  }

  // Names longer than any file system allows are no names: the row is damaged.
  bool KeepNames(TRecordedRow& row, const std::string& oldName, const std::string& newName,
                 const std::string& temporary) {
    constexpr std::size_t kLongest = 4096;
    if (oldName.size() > kLongest || newName.size() > kLongest || temporary.size() > kLongest) {
      return false;
    }
    row.NamesAt = static_cast<std::uint32_t>(run_.Names.size());
    row.OldSize = static_cast<std::uint16_t>(oldName.size());
    row.NewSize = static_cast<std::uint16_t>(newName.size());
    row.TempSize = static_cast<std::uint16_t>(temporary.size());
    run_.Names += oldName;
    run_.Names += newName;
    run_.Names += temporary;
    return true;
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
    const std::string& key = record.FirstKey;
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
      UndoLine(record);
    }
  }

  // An undo's part, the same in records of either version: its head ({"undo":N,"started":..}
  // now; a row's result {"undo":i,"result":..} in the first version), its temporary names and
  // its end.
  void UndoLine(const TFlatLine& record) {
    const std::string& key = record.FirstKey;
    if (key == "undo") {
      if (record.Has("started") || !inUndo_) ++run_.Undos;
      inUndo_ = true;
    } else if (key == "undo_temp") {
      const auto ordinal = record.Number("undo_temp");
      const std::string* name = record.String("name");
      if (ordinal && name && *ordinal < run_.Rows.size()) {
        run_.UndoTemporaries.push_back({static_cast<std::uint32_t>(*ordinal), *name});
      }
    } else if (key == "undo_end") {
      if (!inUndo_) ++run_.Undos;
      inUndo_ = false;
      ++undoEnded_;
      run_.UndoCounts = TResultCounts{record.Number("renamed").value_or(0),
                                      record.Number("unchanged").value_or(0),
                                      record.Number("failed").value_or(0)};
      // An undo that found rows it could not read did not take the run back whole either.
      run_.Undone = run_.UndoCounts.Failed > 0 || record.Number("damaged").value_or(0) > 0
                        ? TUndoState::Partly
                        : TUndoState::Done;
    }
  }

  // --- version 1: a row line carried its folder's path and identity ---
  void LineOfVersion1(const TLineReader::TLine& line) {
    TFlatLine record;
    if (line.TooLong || !record.Parse(line.Text)) {
      // A torn last line is the crash the record is there for; any other is damage.
      if (!line.Torn) damagedLine_ = true;
      if (!sawRecordsAfterRows_) ++damagedV1Rows_;
      return;
    }
    if (record.FirstKey == "row") {
      RowOfVersion1(record);
    } else if (record.FirstKey == "outcome") {
      sawRecordsAfterRows_ = true;
      const std::string* word = record.String("result");
      const auto result = word ? ResultOfWord(*word) : std::nullopt;
      if (result) v1Results_.push_back(*result);
      if (result == TRenameResult::Failed) v1FailedIndexes_.push_back(record.Number("outcome"));
    } else if (record.FirstKey == "end") {
      run_.Ended = true;
      endCounts_ = TResultCounts{record.Number("renamed").value_or(0),
                                 record.Number("unchanged").value_or(0),
                                 record.Number("failed").value_or(0)};
    } else {
      sawRecordsAfterRows_ = true;
      UndoLine(record);
    }
  }

  void RowOfVersion1(const TFlatLine& record) {
    TRecordedRow row;
    const std::string* folder = record.String("folder");
    const std::string* oldName = record.String("old");
    const std::string* newName = record.String("new");
    const std::string* temporary = record.String("temp");
    const auto index = record.Number("row");
    const auto device = record.Number("device");
    const auto file = record.Number("file_id");
    if (!folder || !oldName || !newName || !index || *index > 0xFFFFFFFFu || !device || !file ||
        !KeepNames(row, *oldName, *newName, temporary ? *temporary : std::string())) {
      row = TRecordedRow{};
      row.Damaged = true;
      row.NamesAt = static_cast<std::uint32_t>(run_.Names.size());
      ++run_.DamagedRows;
      run_.Rows.push_back(row);
      return;
    }
    const platform::TFileIdentity folderIdentity{record.Number("folder_device").value_or(0),
                                                 record.Number("folder_id").value_or(0), 0};
    const auto [it, added] =
        v1Folders_.try_emplace({*folder, folderIdentity.Device, folderIdentity.Index},
                               static_cast<std::uint32_t>(run_.Folders.size()));
    if (added) run_.Folders.push_back({*folder, folderIdentity});
    row.Folder = it->second;
    row.Index = static_cast<std::uint32_t>(*index);
    row.File = {*device, *file, 0};
    if (const auto size = record.Number("size")) {
      row.Size = static_cast<std::int64_t>(*size);
      row.HasSize = true;
    }
    run_.Rows.push_back(row);
  }

  void FinishVersion1() {
    run_.DamagedRows += damagedV1Rows_;
    run_.RunFailed.resize(run_.Rows.size());
    std::unordered_map<std::uint64_t, std::size_t> ordinalOf;
    for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
      if (!run_.Rows[k].Damaged) ordinalOf.emplace(run_.Rows[k].Index, k);
    }
    for (const auto index : v1FailedIndexes_) {
      const auto found = index ? ordinalOf.find(*index) : ordinalOf.end();
      if (found != ordinalOf.end()) run_.RunFailed[found->second] = true;
    }
    TResultCounts counts;
    for (const TRenameResult result : v1Results_) counts.Add(result);
    run_.Counts = run_.Ended ? endCounts_ : counts;
  }

  TRecordedRun& run_;
  std::string oldName_, newName_, temporary_;
  bool inRows_ = true;
  bool sawRecordsAfterRows_ = false;
  bool damagedLine_ = false;
  std::uint64_t check_ = kCheckStart;
  std::size_t inBlock_ = 0;
  std::size_t blockStart_ = 0;
  std::size_t failedSinceMark_ = 0;
  std::size_t undoEnded_ = 0;
  // Version 1.
  std::map<std::tuple<std::string, std::uint64_t, std::uint64_t>, std::uint32_t> v1Folders_;
  std::vector<TRenameResult> v1Results_;
  std::vector<std::optional<std::uint64_t>> v1FailedIndexes_;
  TResultCounts endCounts_;
  std::size_t damagedV1Rows_ = 0;
  bool inUndo_ = false;
};

std::string IdOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const auto seq = SeqOfFileName(name)) return std::to_string(*seq);
  if (name.ends_with(kRecordExtension)) name.resize(name.size() - kRecordExtension.size());
  return name;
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

platform::TFileReader OpenRecord(const std::string& path) {
  try {
    return platform::TFileReader::Open(path);
  } catch (const platform::TStateFileError& error) {
    throw TRecordError(error.what());
  }
}

}  // namespace

TRecordedRun ReadRecordedRun(const std::string& path) {
  TRecordedRun run;
  run.Path = path;
  run.Id = IdOfPath(path);
  platform::TFileReader file = OpenRecord(path);
  run.Bytes = file.Size();
  TLineReader lines(file);
  TRunReader reader(run);
  TLineReader::TLine line;
  try {
    if (!lines.Next(line) || line.Torn) {
      // A run that stopped before its first line was whole: its renaming had not begun (it
      // begins once the record is on the disk), so it is a run of no rows that never ended.
      run.Version = kRecordVersion;
      run.RenamingBegan = false;
      return run;
    }
    if (!reader.Head(line)) throw TRecordError(path + " is not a run record");
    if (run.Id.empty()) run.Id = IdOfPath(path);
    ReserveRows(run, file.Size());
    while (lines.Next(line)) {
      // A torn last line is the crash the record is there for.
      if (line.Torn && !line.TooLong) break;
      reader.Line(line);
    }
  } catch (const platform::TStateFileError& error) {
    throw TRecordError(error.what());
  }
  reader.Finish();
  return run;
}

namespace {

// Records of the first version told their counts only line by line: they are read whole.
void SummarizeFirstVersion(TRunSummary& summary) {
  const TRecordedRun whole = ReadRecordedRun(summary.Path);
  summary.Counts = whole.Counts;
  summary.Ended = whole.Ended;
  summary.Undone = whole.Undone;
  summary.FolderCount = whole.Folders.size();
  for (std::size_t f = 0; f < whole.Folders.size() && f < kSummaryFolders; ++f) {
    summary.Folders.push_back(whole.Folders[f].Path);
  }
  summary.Damaged = whole.DamagedRows > 0;
}

// The head: the first line and the first folders after it. False when the summary is whole
// already (nothing more to read, or a first version's record read whole).
bool SummarizeHead(platform::TFileReader& file, TRunSummary& summary) {
  std::string head(std::min<std::int64_t>(file.Size(), kSummaryWindow), '\0');
  head.resize(file.Read(head.data(), head.size()));
  const std::size_t firstEnd = head.find('\n');
  if (firstEnd == std::string::npos) {
    // Cut before its first line was whole: a run of no rows (or damage, if it is long).
    summary.Damaged = !head.empty() && file.Size() > static_cast<std::int64_t>(head.size());
    return false;
  }
  TRecordedRun run;
  TRunReader reader(run);
  if (!reader.Head({std::string_view(head).substr(0, firstEnd)})) {
    summary.Damaged = true;
    return false;
  }
  summary.Seq = run.Seq;
  summary.Started = run.Started;
  summary.Order = run.Order;
  summary.Rows = run.DeclaredRows;
  if (run.Version == 1) {
    SummarizeFirstVersion(summary);
    return false;
  }
  TFlatLine record;
  if (record.Parse(std::string_view(head).substr(0, firstEnd))) {
    summary.FolderCount = record.Number("folders").value_or(0);
  }
  for (std::size_t at = firstEnd + 1; summary.Folders.size() < kSummaryFolders;) {
    const std::size_t end = head.find('\n', at);
    if (end == std::string::npos || !record.Parse(std::string_view(head).substr(at, end - at)) ||
        record.FirstKey != "folder") {
      break;
    }
    if (const std::string* folderPath = record.String("path")) {
      summary.Folders.push_back(*folderPath);
    }
    at = end + 1;
  }
  return true;
}

// Reads up to `size` bytes at `offset` into `out`; fewer at the file's end.
void ReadAt(platform::TFileReader& file, std::int64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  file.Seek(offset);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t part = file.Read(out.data() + got, size - got);
    if (part == 0) break;
    got += part;
  }
  out.resize(got);
}

// Where the lines that tell what the run came to begin: its last progress or end line, or the
// line after its rows when it has neither. Looked for backwards from the file's end a window at
// a time, only at the starts of lines: an undo may have appended any number of lines since.
std::int64_t OutcomesStart(platform::TFileReader& file) {
  // Enough of a line's start to tell what it is; read past each window's end.
  constexpr std::size_t kLineStart = 16;
  std::string window;
  for (std::int64_t end = file.Size(); end > 0;) {
    const std::int64_t start = std::max<std::int64_t>(0, end - kSummaryWindow);
    ReadAt(file, start, static_cast<std::size_t>(end - start) + kLineStart, window);
    const std::string_view text = window;
    for (std::size_t at = static_cast<std::size_t>(end - start); at-- > 0;) {
      if (at > 0 ? text[at - 1] != '\n' : start > 0) continue;
      const std::string_view line = text.substr(at);
      if (line.starts_with("{\"end\":") || line.starts_with("{\"done\":")) return start + at;
      // The rows: the outcomes are all after them.
      if (line.starts_with("[") || line.starts_with("{\"check\":") ||
          line.starts_with("{\"folder\":") || line.starts_with("{\"journal\":")) {
        const std::size_t next = text.find('\n', at);
        return next == std::string_view::npos ? file.Size() : start + next + 1;
      }
    }
    end = start;
  }
  return 0;
}

// The end: every whole line from where the run's outcomes begin, taken as the whole reader
// would take them; an undo's lines for single rows tell a listing nothing and are passed over.
void SummarizeEnd(platform::TFileReader& file, TRunSummary& summary) {
  file.Seek(OutcomesStart(file));
  TLineReader lines(file);
  TLineReader::TLine line;
  std::size_t settled = 0, undos = 0, undoEnded = 0;
  TFlatLine record;
  while (lines.Next(line)) {
    const std::string_view text = line.Text;
    if (line.Torn || line.TooLong || text.starts_with("{\"undo_failed\":") ||
        text.starts_with("{\"undo_temp\":") || text.starts_with("{\"undo_done\":") ||
        !record.Parse(text)) {
      continue;
    }
    const std::string& key = record.FirstKey;
    if (key == "done" || key == "end") {
      // Each carries the counts of every row before it.
      summary.Counts.Renamed = record.Number("renamed").value_or(0);
      summary.Counts.Failed = record.Number("failed").value_or(0);
      summary.Counts.Unchanged = record.Number("unchanged").value_or(0);
      if (key == "done") settled = record.Number("done").value_or(0);
      summary.Ended = summary.Ended || key == "end";
    } else if (key == "failed" && !summary.Ended) {
      ++summary.Counts.Failed;
      ++settled;
    } else if (key == "undo") {
      undos = std::max<std::size_t>(undos, record.Number("undo").value_or(0));
    } else if (key == "undo_end") {
      undoEnded = std::max<std::size_t>(undoEnded, record.Number("undo_end").value_or(0));
      summary.Undone =
          record.Number("failed").value_or(0) > 0 || record.Number("damaged").value_or(0) > 0
              ? TUndoState::Partly
              : TUndoState::Done;
      if (record.Number("damaged").value_or(0) > 0) summary.Damaged = true;
    }
  }
  settled = summary.Ended ? summary.Rows
                          : std::max(settled, summary.Counts.Renamed + summary.Counts.Failed);
  summary.Unsettled = summary.Rows > settled ? summary.Rows - settled : 0;
  if (undos > undoEnded) summary.Undone = TUndoState::Interrupted;
}

}  // namespace

TRunSummary SummarizeRecordedRun(const std::string& path) {
  TRunSummary summary;
  summary.Path = path;
  summary.Id = IdOfPath(path);
  try {
    platform::TFileReader file = OpenRecord(path);
    summary.Bytes = file.Size();
    if (SummarizeHead(file, summary)) SummarizeEnd(file, summary);
  } catch (const TRecordError&) {
    summary.Damaged = true;
  } catch (const platform::TStateFileError&) {
    summary.Damaged = true;
  }
  return summary;
}

}  // namespace sequora
