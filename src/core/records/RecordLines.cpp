// RecordLines: the lines of a record, their members and names, its head and an undo's part.
#include "core/records/RecordLines.h"

#include "core/records/RecordWriter.h"

namespace sequora {

namespace {

// No line of a record is longer (a folder path of the system's greatest length, every byte
// escaped); a longer one is damage, passed over without being kept.
constexpr std::size_t kMaxLine = std::size_t{64} << 10;
constexpr std::size_t kBlock = std::size_t{64} << 10;

// Lowercase digits only: an uppercase one makes the whole hex name unreadable.
std::optional<unsigned> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

// Looks for a line end in the unread part of the buffer, from at_ on, and reads another block only
// when there is none. That part is at most kMaxLine bytes when a block is added, so the buffer
// stays within 128 KiB.
std::optional<TRecordLine> TLineReader::Next() {
  TRecordLine line;
  bool skipping = false;
  for (;;) {
    const std::size_t end = buffer_.find('\n', at_);
    if (end != std::string::npos) {
      if (skipping) {
        at_ = end + 1;
        line.TooLong = true;
        return line;
      }
      line.Text = std::string_view(buffer_).substr(at_, end - at_);
      at_ = end + 1;
      // A line can be too long and still lie whole in the buffer, which holds up to two blocks.
      if (line.Text.size() > kMaxLine) {
        line.Text = {};
        line.TooLong = true;
      }
      return line;
    }
    if (buffer_.size() - at_ > kMaxLine) {
      // Longer than any record line: what is read of it goes, the rest is passed over.
      skipping = true;
      buffer_.clear();
      at_ = 0;
    }
    if (eof_) {
      // Too long and torn at once: ReadBody stops at a torn line but hands this one on, as damage.
      if (skipping) {
        line.TooLong = true;
        line.Torn = true;
        return line;
      }
      if (at_ >= buffer_.size()) return std::nullopt;
      line.Text = std::string_view(buffer_).substr(at_);
      line.Torn = true;
      at_ = buffer_.size();
      return line;
    }
    // Moves the begun line to the front, which is why a text given out earlier ends with this
    // call.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    const std::size_t got = file_.Read(buffer_.data() + had, kBlock);
    buffer_.resize(had + got);
    // Only an empty read means the end; after a short one the loop asks again.
    if (got == 0) eof_ = true;
  }
}

std::optional<std::string_view> TNameReader::Read(TJsonCursor& cursor) {
  if (cursor.Peek() != '{') return cursor.String();
  std::optional<std::string_view> hex;
  const bool read = cursor.Object([&](std::string_view key) {
    if (key != "hex") return cursor.Skip();
    hex = cursor.String();
    return hex.has_value();
  });
  // Two digits make a byte, so an odd count is broken; no digits at all give an empty name.
  if (!read || !hex || hex->size() % 2 != 0) return std::nullopt;
  bytes_.clear();
  for (std::size_t i = 0; i < hex->size(); i += 2) {
    const auto high = HexValue((*hex)[i]), low = HexValue((*hex)[i + 1]);
    if (!high || !low) return std::nullopt;
    // The first digit is the high half: "c3" gives 12 * 16 + 3 = 195.
    bytes_ += static_cast<char>(*high << 4 | *low);
  }
  return std::string_view(bytes_);
}

bool TFlatLine::Parse(std::string_view text) {
  strings_.clear();
  numbers_.clear();
  firstKey_.clear();
  TJsonCursor cursor(text);
  const bool read = cursor.Object([&](std::string_view key) {
    if (firstKey_.empty()) firstKey_ = key;
    const char next = cursor.Peek();
    if (next == '"' || next == '{') {
      // Only a path or a name may be written as a hex object. Any other object is passed over
      // here, since reading it as a name could fail the whole line.
      if (next == '{' && key != "path" && key != "name") return cursor.Skip();
      const std::optional<std::string_view> value = names_.Read(cursor);
      if (!value) return false;
      // Copied, because the view lasts only until the next string is read.
      strings_.emplace_back(key, *value);
      return true;
    }
    if (next >= '0' && next <= '9') {
      const auto number = cursor.Unsigned();
      // A number that Unsigned refuses is left out while the line stays readable; callers then
      // find the key missing.
      if (!number) return cursor.Skip();
      numbers_.emplace_back(key, *number);
      return true;
    }
    return cursor.Skip();
  });
  return read && cursor.AtEnd();
}

// When a key is repeated its first string wins. The pointer holds until the next Parse.
const std::string* TFlatLine::String(std::string_view key) const {
  for (const auto& [name, text] : strings_) {
    if (name == key) return &text;
  }
  return nullptr;
}

std::optional<std::uint64_t> TFlatLine::Number(std::string_view key) const {
  for (const auto& [name, number] : numbers_) {
    if (name == key) return number;
  }
  return std::nullopt;
}

std::optional<TRecordHead> ReadRecordHead(const TRecordLine& line) {
  TFlatLine head;
  if (line.TooLong || !head.Parse(line.Text)) return std::nullopt;
  const std::string* journal = head.String("journal");
  if (!journal || *journal != "sequora-run") return std::nullopt;
  TRecordHead read;
  // A head that names no version is of the first; the range is checked on 64 bits, before the
  // narrowing to int.
  const std::uint64_t version = head.Number("version").value_or(1);
  if (version < 1 || version > static_cast<std::uint64_t>(kRecordVersion)) return std::nullopt;
  read.Version = static_cast<int>(version);
  if (const std::string* id = head.String("id")) read.Id = *id;
  read.Seq = head.Number("seq").value_or(0);
  if (const std::string* started = head.String("started")) read.Started = *started;
  const std::string* order = head.String("order");
  read.Order = order ? *order : "list";
  read.Rows = head.Number("rows").value_or(0);
  read.Folders = head.Number("folders").value_or(0);
  return read;
}

std::string IdOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const auto seq = SeqOfFileName(name)) return std::to_string(*seq);
  if (name.ends_with(kRecordExtension)) name.resize(name.size() - kRecordExtension.size());
  return name;
}

std::optional<TRecordedRow> WithNames(TRecordedRow row, std::string& names,
                                      std::string_view oldName, std::string_view newName,
                                      std::string_view temporary) {
  constexpr std::size_t kLongest = 4096;
  if (oldName.size() > kLongest || newName.size() > kLongest || temporary.size() > kLongest) {
    return std::nullopt;
  }
  // The three names lie back to back from NamesAt: with 100 bytes in Names, "a.jpg" and "01.jpg"
  // take 100 to 104 and 105 to 110, and the next row starts at 111. The limit of 4096 keeps each
  // size within 16 bits.
  row.NamesAt = static_cast<std::uint32_t>(names.size());
  row.OldSize = static_cast<std::uint16_t>(oldName.size());
  row.NewSize = static_cast<std::uint16_t>(newName.size());
  row.TempSize = static_cast<std::uint16_t>(temporary.size());
  names.append(oldName).append(newName).append(temporary);
  return row;
}

void TUndoPart::Line(const TFlatLine& record) {
  const std::string& key = record.FirstKey();
  if (key == "undo") {
    // A line with "started" opens an undo even while another is open, as that one never ended.
    // Lines without it count once: three row results one after another are one undo.
    if (record.Has("started") || !inUndo_) ++run_.Undos;
    inUndo_ = true;
  } else if (key == "undo_temp") {
    const auto ordinal = record.Number("undo_temp");
    const std::string* name = record.String("name");
    if (ordinal && name && *ordinal < run_.Rows.size()) {
      run_.UndoTemporaries.push_back({static_cast<std::uint32_t>(*ordinal), *name});
    }
  } else if (key == "undo_end") {
    // An end without a beginning still counts as an undo, so that ended_ never passes Undos and
    // Finish can compare the two.
    if (!inUndo_) ++run_.Undos;
    inUndo_ = false;
    ++ended_;
    run_.UndoCounts =
        TResultCounts{record.Number("renamed").value_or(0), record.Number("unchanged").value_or(0),
                      record.Number("failed").value_or(0)};
    // An undo that found rows it could not read did not take the run back whole either.
    run_.Undone = run_.UndoCounts.Failed > 0 || record.Number("damaged").value_or(0) > 0
                      ? TUndoState::Partly
                      : TUndoState::Done;
  }
}

void TUndoPart::Finish() {
  if (run_.Undos > 0 && ended_ < run_.Undos) run_.Undone = TUndoState::Interrupted;
}

}  // namespace sequora
