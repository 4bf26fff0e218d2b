// RunRecords: the records in the user's runs folder.
#include "core/records/RunRecords.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/records/RecordWriter.h"
#include "core/records/RecordReader.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// The notes are written afresh when they have this many lines (a run adds one), or when a
// pruning had to look at this many records without a note.
constexpr std::size_t kNoteLinesKept = 4 * kRecordsKept;
constexpr std::size_t kLooksBeforeNoting = 8;
// Notes longer than this are not read but written afresh.
constexpr std::int64_t kNotesReadAtMost = std::int64_t{64} << 10;

std::string NotesPath(const std::string& folder) {
  return folder + platform::kPathSeparator + std::string(kRecordSizesName);
}

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind(platform::kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind(platform::kPathSeparator);
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A line of the notes: a length, or -1 for a record whose length is not known.
void AppendNote(std::string& out, std::string_view name, std::int64_t bytes) {
  // Our record names never hold a tab or a line break; a name that does gets no note.
  if (name.empty() || name.find_first_of("\t\r\n") != std::string_view::npos) return;
  out.append(name).push_back('\t');
  if (bytes < 0) {
    out.push_back('-');
  } else {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, bytes).ptr);
  }
  out.push_back('\n');
}

struct TNotes {
  std::unordered_map<std::string, std::int64_t> Bytes;  // by record name; -1: not known
  std::size_t Lines = 0;
};

// The notes of `folder`; none when there are none or they cannot be read. A line that is not
// whole or not of the form is passed over.
TNotes ReadNotes(const std::string& folder) {
  TNotes notes;
  std::string text;
  try {
    platform::TFileReader reader = platform::TFileReader::Open(NotesPath(folder));
    if (reader.Size() > kNotesReadAtMost) {
      notes.Lines = kNoteLinesKept + 1;
      return notes;
    }
    text.resize(static_cast<std::size_t>(reader.Size()));
    std::size_t got = 0;
    while (got < text.size()) {
      const std::size_t part = reader.Read(text.data() + got, text.size() - got);
      if (part == 0) break;
      got += part;
    }
    text.resize(got);
  } catch (const platform::TStateFileError&) {
    return notes;
  }
  std::string_view rest = text;
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    ++notes.Lines;
    const std::size_t tab = line.rfind('\t');
    if (tab == 0 || tab == std::string_view::npos) continue;
    const std::string_view value = line.substr(tab + 1);
    std::int64_t bytes = -1;
    if (value != "-") {
      const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
      if (error != std::errc() || stop != value.data() + value.size() || bytes < 0) continue;
    }
    notes.Bytes.insert_or_assign(std::string(line.substr(0, tab)), bytes);
  }
  return notes;
}

// The records in `listing`, oldest first (see RecordFiles).
std::vector<TRecordFile> SortedRecords(const std::string& folder,
                                       std::vector<platform::TStateFileEntry> listing) {
  std::vector<TRecordFile> records;
  for (platform::TStateFileEntry& file : listing) {
    if (file.Name.size() <= kRecordExtension.size() || !file.Name.ends_with(kRecordExtension)) {
      continue;
    }
    TRecordFile record;
    record.Path = folder + platform::kPathSeparator + file.Name;
    record.Bytes = file.Size;
    if (const auto seq = SeqOfFileName(file.Name)) {
      record.Seq = *seq;
      record.Id = std::to_string(*seq);
    } else {
      record.Id = file.Name.substr(0, file.Name.size() - kRecordExtension.size());
    }
    records.push_back(std::move(record));
  }
  std::sort(records.begin(), records.end(), [](const TRecordFile& a, const TRecordFile& b) {
    return a.Seq != b.Seq ? a.Seq < b.Seq : a.Path < b.Path;
  });
  return records;
}

// The records that go (see PruneRecords), newest first; `sizeOf(k)` gives record k's length and
// is asked only of records that may stay. `bySize` tells whether one goes for the lengths.
template <class TSizeOf>
std::vector<std::size_t> RecordsToRemove(const std::vector<TRecordFile>& records,
                                         const std::string& current, std::size_t keep,
                                         std::int64_t bytes, TSizeOf sizeOf, bool& bySize) {
  std::vector<std::size_t> gone;
  std::int64_t total = 0;
  std::size_t kept = 0;
  bool full = false;  // from the first record that does not fit on, every older one goes
  bySize = false;
  for (std::size_t k = records.size(); k-- > 0;) {
    const bool stays = k + 1 == records.size() || records[k].Path == current;
    if (!stays && !full) {
      if (kept >= keep) {
        full = true;
      } else if (total + sizeOf(k) > bytes) {
        full = bySize = true;
      }
    }
    if (!stays && full) {
      gone.push_back(k);
      continue;
    }
    total += sizeOf(k);
    ++kept;
  }
  return gone;
}

// How a record's length was learnt.
enum class TLearnt : std::uint8_t { Not, Noted, Forgotten, Looked };

// Writes the notes afresh for the records that stay: a note as it was (a forgotten one too, for
// an undo may be appending yet), and the length looked at of a record that had none.
void WriteNotes(const std::string& folder, const std::vector<TRecordFile>& records,
                const std::vector<TLearnt>& learnt, const std::vector<std::size_t>& gone,
                const std::string& current) {
  std::vector<bool> goes(records.size());
  for (const std::size_t k : gone) goes[k] = true;
  std::string text;
  for (std::size_t k = 0; k < records.size(); ++k) {
    // The record being written grows yet; its run notes it at its end.
    if (goes[k] || learnt[k] == TLearnt::Not || records[k].Path == current) continue;
    AppendNote(text, NameOf(records[k].Path),
               learnt[k] == TLearnt::Forgotten ? -1 : records[k].Bytes);
  }
  const std::string path = NotesPath(folder);
  platform::RemoveFile(path);
  // Left as it is when it could not be removed: the new notes go into a file of their own.
  if (!platform::StateFileSize(path)) platform::AppendToStateFile(path, text);
}

}  // namespace

std::vector<TRecordFile> RecordFiles(const std::string& folder) {
  return SortedRecords(folder, platform::FilesIn(folder));
}

void NoteRecordSize(const std::string& path, std::int64_t bytes) {
  std::string line;
  AppendNote(line, NameOf(path), bytes);
  if (!line.empty()) platform::AppendToStateFile(NotesPath(FolderOf(path)), line);
}

void ForgetRecordSize(const std::string& path) {
  std::string line;
  AppendNote(line, NameOf(path), -1);
  const std::string notes = NotesPath(FolderOf(path));
  // Without the line the note would be too short once the undo has appended: no notes then.
  if (!line.empty() && !platform::AppendToStateFile(notes, line)) platform::RemoveFile(notes);
}

std::optional<TRecordFile> FindRecord(const std::string& folder, std::string_view id) {
  for (TRecordFile& record : RecordFiles(folder)) {
    if (record.Id == id || NameOf(record.Path) == id || record.Path == id) {
      return std::move(record);
    }
  }
  return std::nullopt;
}

std::optional<TRecordFile> RecordToUndo(const std::string& folder) {
  std::vector<TRecordFile> records = RecordFiles(folder);
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const TRunSummary summary = SummarizeRecordedRun(it->Path);
    if (summary.Undone == TUndoState::Done || summary.Undone == TUndoState::Partly) continue;
    // A run that tried no row moved nothing. (One whose every row failed may still have left a
    // file under a temporary name.)
    if (summary.Rows == 0) continue;
    return std::move(*it);
  }
  return std::nullopt;
}

void PruneRecords(const std::string& folder, const std::string& current, std::size_t keep,
                  std::int64_t bytes) {
  std::vector<platform::TStateFileEntry> names;
  for (std::string& name : platform::FileNamesIn(folder)) names.push_back({std::move(name), -1});
  std::vector<TRecordFile> records = SortedRecords(folder, std::move(names));
  std::vector<TLearnt> learnt(records.size(), TLearnt::Not);
  const TNotes notes = ReadNotes(folder);
  std::size_t unnoted = 0;
  const auto noted = [&](std::size_t k) {
    TRecordFile& record = records[k];
    if (learnt[k] != TLearnt::Not) return record.Bytes;
    const auto note = record.Path == current ? notes.Bytes.end()
                                             : notes.Bytes.find(std::string(NameOf(record.Path)));
    if (note != notes.Bytes.end() && note->second >= 0) {
      record.Bytes = note->second;
      learnt[k] = TLearnt::Noted;
    } else {
      record.Bytes = platform::StateFileSize(record.Path).value_or(0);
      learnt[k] = note != notes.Bytes.end() ? TLearnt::Forgotten : TLearnt::Looked;
      unnoted += learnt[k] == TLearnt::Looked && record.Path != current;
    }
    return record.Bytes;
  };
  bool bySize = false;
  std::vector<std::size_t> gone = RecordsToRemove(records, current, keep, bytes, noted, bySize);
  if (bySize) {
    // A note may be older than its record's last change: no record goes on the word of a note.
    for (std::size_t k = 0; k < records.size(); ++k) {
      records[k].Bytes = platform::StateFileSize(records[k].Path).value_or(0);
      if (learnt[k] == TLearnt::Not) learnt[k] = TLearnt::Looked;
    }
    gone = RecordsToRemove(
        records, current, keep, bytes, [&](std::size_t k) { return records[k].Bytes; }, bySize);
  }
  for (const std::size_t k : gone) platform::RemoveFile(records[k].Path);
  if (unnoted >= kLooksBeforeNoting || notes.Lines > kNoteLinesKept) {
    WriteNotes(folder, records, learnt, gone, current);
  }
}

}  // namespace sequora
