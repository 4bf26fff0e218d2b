// RecordLines: what the readers of a run's record share, whatever its version: its lines read a
// block at a time, the members of a line, the names a row records, the head, and an undo's part
// (the same in every version).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/JsonCursor.h"
#include "core/records/RecordedRun.h"
#include "platform/StateFiles.h"

namespace sequora {

// One line of a record. A line too long to be a record's is given as TooLong, without its text;
// the last line is Torn when the file does not end with a line end.
struct TRecordLine {
  std::string_view Text;
  bool TooLong = false;
  bool Torn = false;
};

// The lines of a file, read in blocks: no line costs more than its own length, however long or
// damaged it is.
class TLineReader {
 public:
  explicit TLineReader(platform::TFileReader& file) : file_(file) {}
  // The next line; none at the file's end. Its text holds until the next call.
  std::optional<TRecordLine> Next();

 private:
  platform::TFileReader& file_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool eof_ = false;
};

// Reads recorded names: a JSON string, or {"hex":"..."} for bytes that are no UTF-8.
class TNameReader {
 public:
  // The name at the cursor; none when there is none or it is broken. The view holds until the
  // next Read, or the cursor's next string.
  std::optional<std::string_view> Read(TJsonCursor& cursor);

 private:
  std::string bytes_;  // a hex name's bytes
};

// The members of a one-level object that a record line is: numbers and strings by key; nested
// values are passed over. Made once and parsed into line after line.
class TFlatLine {
 public:
  // Takes the line's members; false when the line is no such object.
  bool Parse(std::string_view text);
  const std::string& FirstKey() const { return firstKey_; }
  const std::string* String(std::string_view key) const;
  std::optional<std::uint64_t> Number(std::string_view key) const;
  bool Has(std::string_view key) const { return String(key) || Number(key); }

 private:
  std::vector<std::pair<std::string, std::string>> strings_;
  std::vector<std::pair<std::string, std::uint64_t>> numbers_;
  std::string firstKey_;
  TNameReader names_;
};

// What a record's first line says of its run.
struct TRecordHead {
  int Version = 0;
  std::string Id;         // empty when the head gives none
  std::uint64_t Seq = 0;  // 0 for records of the first version
  std::string Started;
  std::string Order;
  std::size_t Rows = 0;     // the rows it declares
  std::size_t Folders = 0;  // the folders it declares (versions 2 and later)
};

// The head of a record; none when the line is no record's head (nor of a version this program
// reads).
std::optional<TRecordHead> ReadRecordHead(const TRecordLine& line);

// The id of a record's file: its run number, or a first version's name without its extension.
std::string IdOfPath(const std::string& path);

// Appends a row's names to the run's Names and gives the row that keeps them; none (nothing
// appended) when a name is longer than any file system allows: such a row is damaged.
std::optional<TRecordedRow> WithNames(TRecordedRow row, std::string& names,
                                      std::string_view oldName, std::string_view newName,
                                      std::string_view temporary);

// An undo's part of a record, the same in every version: its head ({"undo":N,"started":..}; a
// row's result {"undo":i,"result":..} in the first version), the temporary names it parks rows
// under, and its end.
class TUndoPart {
 public:
  explicit TUndoPart(TRecordedRun& run) : run_(run) {}
  // A line of an undo's part (any other line is passed over).
  void Line(const TFlatLine& record);
  // Once every line is read: an undo that started and never ended left the run interrupted.
  void Finish();

 private:
  TRecordedRun& run_;
  bool inUndo_ = false;
  std::size_t ended_ = 0;
};

}  // namespace sequora
