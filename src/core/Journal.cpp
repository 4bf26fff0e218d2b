// Journal: the record of a renaming run, written and made durable before the first rename.
#include "core/Journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>

#include "core/JsonLine.h"
#include "core/JsonText.h"
#include "core/JsonWriter.h"
#include "core/Utf8Text.h"
#include "platform/FileNames.h"

namespace sequora {

namespace {

constexpr std::string_view kExtension = ".jsonl";

struct TUtc {
  int Year, Month, Day, Hour, Minute, Second, Microsecond;
};

TUtc UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto days = floor<std::chrono::days>(now);
  const year_month_day date{days};
  // What is left after whole days is the time since midnight UTC; the cast to microseconds makes
  // subseconds() count 0 to 999999, which fits the six digits NewRunId gives it.
  const hh_mm_ss clock{duration_cast<microseconds>(now - days)};
  return TUtc{static_cast<int>(date.year()),
              static_cast<int>(static_cast<unsigned>(date.month())),
              static_cast<int>(static_cast<unsigned>(date.day())),
              static_cast<int>(clock.hours().count()),
              static_cast<int>(clock.minutes().count()),
              static_cast<int>(clock.seconds().count()),
              static_cast<int>(clock.subseconds().count())};
}

std::string IsoTime(const TUtc& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return text;
}

// Sorts as the runs were started: the time to the microsecond, then a random part.
std::string NewRunId(const TUtc& t) {
  std::random_device random;
  char text[48];
  // Each time field is padded with zeros to a fixed width, so comparing ids as text compares their
  // start times. JournalPaths sorts on this and PruneJournals picks the oldest by it. An id looks
  // like 20240305-070809-000042-00af.
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%06d-%04x", t.Year, t.Month, t.Day,
                t.Hour, t.Minute, t.Second, t.Microsecond,
                static_cast<unsigned>(random() & 0xFFFF));
  return text;
}

void AppendKey(std::string& out, std::string_view key) {
  // No comma is written at the start of an object or of an empty text. The second case lets AddRow
  // build its folder fragment apart from the row. The key goes out unescaped, so it must need no
  // escaping.
  if (!out.empty() && out.back() != '{') out += ',';
  out += '"';
  out += key;
  out += "\":";
}

// A name as a JSON string; a name that is not UTF-8 (possible on Linux) also as its bytes in
// hexadecimal, so it comes back exactly.
void AppendName(std::string& out, std::string_view key, std::string_view name) {
  AppendKey(out, key);
  AppendJsonString(out, name);
  if (IsValidUtf8(name)) return;
  static constexpr char kHex[] = "0123456789abcdef";
  AppendKey(out, std::string(key) + "_hex");
  out += '"';
  for (const char c : name) {
    // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise be
    // negative and index outside kHex. Here it gives "e9".
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  out += '"';
}

std::optional<std::string> ReadName(const TJsonLine& line, const std::string& key) {
  // The hexadecimal form wins when present, because it holds the exact bytes. If it is malformed
  // the name counts as unreadable, with no fall back to the plain text beside it.
  if (auto hex = line.String(key + "_hex")) {
    if (hex->size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex->size(); i += 2) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(hex->data() + i, hex->data() + i + 2, value, 16);
      // Parsing stops quietly at a bad second digit ("4g" yields 4 with one character used), so
      // the end position is checked as well as the error.
      if (error != std::errc() || end != hex->data() + i + 2) return std::nullopt;
      bytes += static_cast<char>(value);
    }
    return bytes;
  }
  return line.String(key);
}

std::optional<TRenameResult> ResultFrom(const std::optional<std::string>& word) {
  if (word == "renamed") return TRenameResult::Renamed;
  if (word == "unchanged") return TRenameResult::Unchanged;
  if (word == "failed") return TRenameResult::Failed;
  return std::nullopt;
}

// Writes one outcome line, such as {"outcome":3,"result":"failed","error":"..."}. The error text
// comes as its own argument and r.Error is not read, so AddResult can pass a view without first
// copying it into a TJournalResult.
void AppendResult(std::string& out, std::string_view key, const TJournalResult& r,
                  std::string_view error) {
  out += '{';
  AppendKey(out, key);
  AppendNumber(out, r.Index);
  AppendKey(out, "result");
  out += '"';
  out += ResultWord(r.Result);
  out += '"';
  if (r.Result == TRenameResult::Failed) {
    AppendKey(out, "error");
    AppendJsonString(out, error);
  }
  out += "}\n";
}

// Closes a run ("end") or an undo ("undo_end") with the time of this call and the totals.
// ReadJournal takes a run as ended, or an undo as complete, only when it meets this line.
void AppendEnd(std::string& out, std::string_view endKey, const TResultCounts& counts) {
  out += '{';
  AppendKey(out, endKey);
  AppendJsonString(out, IsoTime(UtcNow()));
  AppendKey(out, "renamed");
  AppendNumber(out, counts.Renamed);
  AppendKey(out, "unchanged");
  AppendNumber(out, counts.Unchanged);
  AppendKey(out, "failed");
  AppendNumber(out, counts.Failed);
  out += "}\n";
}

void AppendResults(std::string& out, std::string_view key, std::string_view endKey,
                   const std::vector<TJournalResult>& results) {
  for (const TJournalResult& r : results) AppendResult(out, key, r, r.Error);
  AppendEnd(out, endKey, CountResults(results));
}

// Gives nothing when the line lacks `key` or a known result word, which is how ReadJournal tells
// outcome lines from undo lines. A missing error text becomes empty.
std::optional<TJournalResult> ResultOf(const TJsonLine& line, const char* key) {
  const auto index = line.Unsigned(key);
  const auto result = ResultFrom(line.String("result"));
  if (!index || !result) return std::nullopt;
  return TJournalResult{static_cast<std::size_t>(*index), *result,
                        line.String("error").value_or("")};
}

}  // namespace

TResultCounts CountResults(const std::vector<TJournalResult>& results) {
  TResultCounts counts;
  for (const TJournalResult& r : results) counts.Add(r.Result);
  return counts;
}

// Opens the file and puts the header line in the buffer only. The caller then adds the rows and
// must have true from Start before it renames anything.
std::optional<TJournalWriter> TJournalWriter::Create(const std::string& folder,
                                                     std::string_view order, std::size_t rows,
                                                     std::string& error) {
  const TUtc now = UtcNow();
  std::string id = NewRunId(now);
  std::string path = folder + platform::kPathSeparator + id + std::string(kExtension);
  auto file = platform::TDurableFile::Create(path, error);
  if (!file) return std::nullopt;
  TJournalWriter writer(std::move(*file), std::move(path), folder);
  std::string& text = writer.text_;
  // A guess of 160 bytes for the header and for each row: 10 rows reserve 1760. The cap is enough
  // for long runs because WriteChunk empties the buffer once it reaches kChunk; the extra 4096
  // leaves room for the row that crosses that mark.
  text.reserve(std::min<std::size_t>(160 + rows * 160, kChunk + 4096));
  text += "{\"journal\":\"sequora-run\"";
  AppendKey(text, "version");
  AppendNumber(text, kJournalVersion);
  AppendKey(text, "id");
  AppendJsonString(text, id);
  AppendKey(text, "started");
  AppendJsonString(text, IsoTime(now));
  AppendKey(text, "order");
  AppendJsonString(text, order);
  AppendKey(text, "rows");
  AppendNumber(text, rows);
  text += "}\n";
  return writer;
}

void TJournalWriter::AddRow(std::size_t index, std::string_view folder, std::string_view oldName,
                            std::string_view newName, std::string_view temporary,
                            const platform::TFileIdentity& folderIdentity,
                            const platform::TFileIdentity& identity,
                            std::optional<std::int64_t> size) {
  std::string& text = text_;
  text += "{\"row\":";
  AppendNumber(text, index);
  // Rows mostly share their folder: its text is made once for each run of rows in it.
  if (folder != lastFolder_ || lastFolderText_.empty()) {
    // The emptiness test above covers the first row: if its folder equals the initial lastFolder_,
    // the fragment still has to be made, or the row would lack the "folder" that ReadJournal
    // requires.
    lastFolder_.assign(folder);
    lastFolderText_.clear();
    AppendName(lastFolderText_, "folder", folder);
  }
  // The comma is written by hand because AppendName started the fragment on an empty text, where
  // AppendKey puts none.
  text += ',';
  text += lastFolderText_;
  AppendName(text, "old", oldName);
  AppendName(text, "new", newName);
  // Left out when there is no temporary name; ReadJournal turns the missing key back into an empty
  // one.
  if (!temporary.empty()) AppendName(text, "temp", temporary);
  text += ",\"folder_device\":";
  AppendNumber(text, folderIdentity.Device);
  text += ",\"folder_id\":";
  AppendNumber(text, folderIdentity.Index);
  text += ",\"device\":";
  AppendNumber(text, identity.Device);
  text += ",\"file_id\":";
  AppendNumber(text, identity.Index);
  if (size) {
    text += ",\"size\":";
    AppendNumber(text, *size);
  }
  text += "}\n";
  WriteChunk();
}

// The text goes to the file in chunks of about a megabyte, so that a long run's journal never
// sits whole in memory; only Start and Finish make it durable.
void TJournalWriter::WriteChunk() {
  if (text_.size() < kChunk) return;
  // After the first failure nothing more is appended and that first reason is kept. The fallback
  // text keeps writeError_ from staying empty after a failure, since Start and Finish detect one
  // by testing it.
  if (writeError_.empty() && !file_.Append(text_, writeError_) && writeError_.empty()) {
    writeError_ = "write failed";
  }
  // Cleared after a failure too, so the buffer stays bounded while the caller goes on adding rows.
  text_.clear();
}

// Reports any failure of the earlier chunks, then appends the rest of the text and syncs. True
// means that the header and every row added so far are on the disk, so renaming may begin.
bool TJournalWriter::Start(std::string& error) {
  if (!writeError_.empty()) error = writeError_;
  if (!writeError_.empty() || !file_.Append(text_, error) || !file_.Sync(error)) {
    // A journal that cannot be trusted is no journal: nothing may be renamed on its word.
    platform::RemoveFile(path_);
    return false;
  }
  // Without this the header and rows still in the buffer would be written a second time, together
  // with the first outcomes.
  text_.clear();
  // Old journals go only once the new one is durable, so a failed start costs none of them. The
  // new file counts among those kept.
  PruneJournals(folder_, kJournalsKept);
  return true;
}

void TJournalWriter::AddResult(std::size_t index, TRenameResult result, std::string_view error) {
  // The braces leave the result's own Error empty; the text goes in through the last argument. The
  // line waits in the buffer until a chunk is full or Finish writes it.
  AppendResult(text_, "outcome", {index, result, {}}, error);
  counts_.Add(result);
  WriteChunk();
}

bool TJournalWriter::Finish(std::string& error) {
  AppendEnd(text_, "end", counts_);
  // When an earlier chunk was lost, the end line is not written either, so the journal reads back
  // as a run that never ended.
  if (!writeError_.empty()) {
    error = writeError_;
    return false;
  }
  return file_.Append(text_, error) && file_.Sync(error);
}

bool AppendUndo(const std::string& path, const std::vector<TJournalResult>& results,
                std::string& error) {
  // The whole file is read just to see whether its last byte is a line break.
  const auto existing = platform::ReadWholeFile(path);
  auto file = platform::TDurableFile::OpenForAppend(path, error);
  if (!existing || !file) {
    // The open may have succeeded and left no message when it was the reading that failed.
    if (error.empty()) error = "cannot read " + path;
    return false;
  }
  // A run that died while writing leaves a torn last line; the undo starts on a line of its own.
  std::string text = !existing->empty() && existing->back() != '\n' ? "\n" : "";
  // The results and their closing line go out in a single append, after which the sync makes the
  // undo durable.
  AppendResults(text, "undo", "undo_end", results);
  return file->Append(text, error) && file->Sync(error);
}

std::optional<TJournal> ReadJournal(const std::string& path, std::string& error) {
  const auto text = platform::ReadWholeFile(path);
  if (!text) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  TJournal journal;
  journal.Path = path;
  bool header = false;
  std::vector<TJournalResult> undo;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    // A last line without a line break runs to the end of the text; `start` then passes the size
    // and the loop ends.
    if (end == std::string::npos) end = text->size();
    const auto line = TJsonLine::Parse(std::string_view(*text).substr(start, end - start));
    start = end + 1;
    if (!line) continue;  // a torn line
    if (!header) {
      // The first line that parses must be the header. Leaving the loop here keeps `header` false,
      // which the checks after the loop turn into an error or an empty run.
      if (line->String("journal") != "sequora-run") break;
      header = true;
      journal.Id = line->String("id").value_or("");
      journal.Started = line->String("started").value_or("");
      journal.Order = line->String("order").value_or("list");
      continue;
    }
    if (const auto index = line->Unsigned("row")) {
      TJournalRow row;
      row.Index = static_cast<std::size_t>(*index);
      const auto folder = ReadName(*line, "folder");
      const auto oldName = ReadName(*line, "old");
      const auto newName = ReadName(*line, "new");
      const auto device = line->Unsigned("device");
      const auto fileId = line->Unsigned("file_id");
      // A row without its folder, names or file identity is skipped, since it could not be matched
      // to a file again. The temporary name, the folder's identity and the size may be missing.
      if (!folder || !oldName || !newName || !device || !fileId) continue;
      row.Folder = *folder;
      row.OldName = *oldName;
      row.NewName = *newName;
      row.Temporary = ReadName(*line, "temp").value_or("");
      row.FolderIdentity = {line->Unsigned("folder_device").value_or(0),
                            line->Unsigned("folder_id").value_or(0)};
      row.Identity = {*device, *fileId};
      row.Size = line->Signed("size");
      journal.Rows.push_back(std::move(row));
    } else if (auto result = ResultOf(*line, "outcome")) {
      journal.Results.push_back(std::move(*result));
    } else if (line->Has("end")) {
      journal.Ended = true;
    } else if (auto undone = ResultOf(*line, "undo")) {
      undo.push_back(std::move(*undone));
    } else if (line->Has("undo_end")) {
      ++journal.Undos;
      // Undo lines are held back until their closing line arrives, so those after the last
      // "undo_end" are not reported. Each complete undo replaces the results of the one before,
      // while Undos counts them all.
      journal.UndoResults = std::move(undo);
      undo.clear();
    }
  }
  // Holds for an empty file and for a header cut short, such as {"journal":"seq. Text that has a
  // line break but no header is some other file and gets the error below.
  if (!header && text->find('\n') == std::string::npos) {
    // A run that stopped before its first line was whole: its renaming had not begun (it
    // begins once the record is on the disk), so it is a run of no rows that never ended.
    journal.Id = RunIdOf(path);
    return journal;
  }
  if (!header) {
    error = path + " is not a run journal";
    return std::nullopt;
  }
  if (journal.Id.empty()) journal.Id = RunIdOf(path);
  return journal;
}

std::string RunIdOf(const std::string& journalPath) {
  // Both separators are accepted on every platform; the ids made by NewRunId contain neither.
  const std::size_t slash = journalPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? journalPath : journalPath.substr(slash + 1);
  if (name.ends_with(kExtension)) name.resize(name.size() - kExtension.size());
  return name;
}

std::vector<std::string> JournalPaths(const std::string& folder) {
  std::vector<std::string> names;
  for (std::string& name : platform::FileNamesIn(folder)) {
    // The size test leaves out a file named just ".jsonl", whose run id would be empty.
    if (name.size() > kExtension.size() && name.ends_with(kExtension))
      names.push_back(std::move(name));
  }
  // Text order is start order for ids from NewRunId, so the oldest run comes first, as
  // PruneJournals needs.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = folder + platform::kPathSeparator + name;
  return names;
}

void PruneJournals(const std::string& folder, std::size_t keep) {
  const std::vector<std::string> paths = JournalPaths(folder);
  if (paths.size() <= keep) return;
  // Removes from the oldest end: with 12 paths and keep 10, indexes 0 and 1 go. A file that cannot
  // be removed does not stop the others, and is tried again at the next pruning.
  for (std::size_t i = 0; i + keep < paths.size(); ++i) platform::RemoveFile(paths[i]);
}

}  // namespace sequora
