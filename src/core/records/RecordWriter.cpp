// RecordWriter: the record of a renaming run, written and made durable before the first rename.
#include "core/records/RecordWriter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "core/json/JsonWriter.h"
#include "core/json/Utf8Text.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"

namespace sequora {

namespace {

// The head, rows and outcomes go to the file in pieces of about a megabyte, so that a long
// run's record never sits whole in memory.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// Run numbers are written with at least this many digits, so that names sort as numbers.
constexpr int kSeqDigits = 8;
constexpr std::string_view kSeqPrefix = "run-";

void AppendCode(TJsonWriter& json, const TRowError& error) {
  json.Key("code").BeginArray();
  json.Number(static_cast<int>(error.Kind)).Number(error.IoResult).Number(error.Code);
  json.EndArray();
}

// A record's file and the number of its run.
struct TNumberedFile {
  platform::TDurableFile File;
  std::uint64_t Seq = 0;
};

// Makes the file of run `seq`. The run numbered itself from its listing of the runs folder, under
// the folder's lock; a name it could not see there (not a regular file, or written by a program
// that takes no lock) moves it on to the next number.
TNumberedFile CreateNumbered(const std::string& folder, std::uint64_t seq) {
  for (int attempt = 0;; ++attempt, ++seq) {
    const std::string path = folder + platform::kPathSeparator + RecordFileName(seq);
    try {
      return {platform::TDurableFile::Create(path), seq};
    } catch (const platform::TStateFileError&) {
      if (attempt >= 16 || seq >= kLastRunNumber || !platform::NameExists(path)) throw;
    }
  }
}

// Puts `text` in the file and on the disk: the part of a record a run or an undo renames on the
// word of. A record that cannot be trusted is no record: TRecordError, and nothing may be
// renamed.
void WriteDurably(platform::TDurableFile& file, std::string& text) {
  AsRecordStep([&] {
    file.Append(text);
    file.Sync();
  });
  text.clear();
}

}  // namespace

std::string_view RuleName(platform::TIdentityRule rule) {
  switch (rule) {
    case platform::TIdentityRule::InodeBirth: return "inode-birth";
    case platform::TIdentityRule::InodeSizeTime: return "inode-size-time";
    case platform::TIdentityRule::SizeTime: return "size-time";
    case platform::TIdentityRule::Size: return "size";
  }
  return "inode-birth";
}

std::optional<platform::TIdentityRule> RuleOfName(std::string_view name) {
  for (const auto rule :
       {platform::TIdentityRule::InodeBirth, platform::TIdentityRule::InodeSizeTime,
        platform::TIdentityRule::SizeTime, platform::TIdentityRule::Size}) {
    if (RuleName(rule) == name) return rule;
  }
  return std::nullopt;
}

std::string UtcNowText() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto days = floor<std::chrono::days>(now);
  const year_month_day date{days};
  const hh_mm_ss clock{duration_cast<seconds>(now - days)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::string RecordFileName(std::uint64_t seq) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*llu", kSeqDigits, static_cast<unsigned long long>(seq));
  return std::string(kSeqPrefix) + digits + std::string(kRecordExtension);
}

std::optional<std::uint64_t> SeqOfFileName(std::string_view name) {
  if (!name.starts_with(kSeqPrefix) || !name.ends_with(kRecordExtension)) return std::nullopt;
  const std::string_view digits =
      name.substr(kSeqPrefix.size(), name.size() - kSeqPrefix.size() - kRecordExtension.size());
  std::uint64_t seq = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seq);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  // Only the name a run of that number is given: no other spelling of the number, and no
  // number a run cannot take.
  if (seq == 0 || seq > kLastRunNumber || name != RecordFileName(seq)) return std::nullopt;
  return seq;
}

std::uint64_t ContinueCheck(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void AppendRecordedName(std::string& out, std::string_view name) {
  if (IsValidUtf8(name)) {
    AppendJsonString(out, name);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "{\"hex\":\"";
  for (const char c : name) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  out += "\"}";
}

void TOutcomeLines::Settle(std::size_t ordinal, TRenameResult result, const TRowError& error,
                           std::string_view stranded) {
  counts_.Add(result);
  if (result == TRenameResult::Failed) {
    TJsonWriter json(text_);
    json.BeginObject().Key(prefix_ + "failed").Number(ordinal);
    json.Member("error", FailureText(error, stranded));
    AppendCode(json, error);
    if (!stranded.empty()) json.Member("stranded", stranded);
    json.EndObject().EndLine();
  }
  if (++settled_ % kRecordBlock == 0) {
    TJsonWriter json(text_);
    json.BeginObject().Member(prefix_ + "done", settled_);
    json.Member("renamed", counts_.Renamed).Member("failed", counts_.Failed);
    json.EndObject().EndLine();
    Flush();
  }
}

// Written as the run goes, never synced: after a crash they tell how far the run came. A
// failed write is not worth stopping a run for; the end says so.
void TOutcomeLines::Flush() {
  if (writeFailed_ || text_.empty()) return;
  try {
    file_.Append(text_);
  } catch (const platform::TStateFileError&) {
    writeFailed_ = true;
  }
  text_.clear();
}

void TOutcomeLines::Finish(std::string_view endKey, std::size_t attempt, std::size_t damaged) {
  TJsonWriter json(text_);
  json.BeginObject();
  if (attempt > 0) {
    json.Member(endKey, attempt).Member("ended", UtcNowText());
  } else {
    json.Member(endKey, UtcNowText());
  }
  json.Member("renamed", counts_.Renamed).Member("unchanged", counts_.Unchanged);
  json.Member("failed", counts_.Failed);
  if (attempt > 0) json.Member("damaged", damaged);
  json.EndObject().EndLine();
  if (writeFailed_) throw TRecordError("cannot write " + file_.Path());
  AsRecordStep([&] { file_.Append(text_); });
  text_.clear();
}

TRecordWriter::TRecordWriter(const std::string& folder, std::uint64_t seq, std::string_view order,
                             std::size_t rows, std::size_t folders)
    : folder_(folder), outcomes_(file_, "") {
  TNumberedFile numbered = AsRecordStep([&] { return CreateNumbered(folder, seq); });
  file_ = std::move(numbered.File);
  seq = numbered.Seq;
  id_ = std::to_string(seq);
  text_.reserve(std::min<std::size_t>(256 + rows * 96, kChunk + 4096));
  folderIdentities_.reserve(folders);
  TJsonWriter json(text_);
  json.BeginObject().Member("journal", "sequora-run").Member("version", kRecordVersion);
  json.Member("id", id_).Member("seq", seq).Member("started", UtcNowText());
  json.Member("order", order).Member("rows", rows).Member("folders", folders);
  json.Key("row").BeginArray();
  for (const char* field :
       {"index", "folder", "old", "new", "file", "size", "birth", "links", "written", "temp"}) {
    json.String(field);
  }
  json.EndArray().EndObject().EndLine();
}

TRecordWriter::~TRecordWriter() {
  // A record that never started stands for no run: nothing was renamed on its word.
  if (!started_ && !file_.Path().empty()) platform::RemoveFile(file_.Path());
}

void TRecordWriter::AddFolder(std::string_view path, const platform::TFileIdentity& identity,
                              platform::TIdentityRule rule) {
  TJsonWriter json(text_);
  std::string pathText;
  AppendRecordedName(pathText, path);
  json.BeginObject().Member("folder", folderIdentities_.size()).Key("path").Raw(pathText);
  json.Member("device", identity.Device).Member("id", identity.Index);
  json.Member("birth", identity.Birth);
  // The rule of records before it, and of most folders, goes without saying.
  if (rule != platform::TIdentityRule::InodeBirth) json.Member("rule", RuleName(rule));
  json.EndObject().EndLine();
  folderIdentities_.push_back(identity);
  WriteChunk();
}

void TRecordWriter::AddRow(std::size_t index, std::uint32_t folder, std::string_view oldName,
                           std::string_view newName, std::string_view temporary,
                           const platform::TFileIdentity& file, std::optional<std::int64_t> size,
                           std::uint32_t links, std::optional<std::int64_t> written) {
  const std::size_t start = text_.size();
  std::string& out = text_;
  out += '[';
  AppendNumber(out, index);
  out += ',';
  AppendNumber(out, folder);
  out += ',';
  AppendRecordedName(out, oldName);
  out += ',';
  AppendRecordedName(out, newName);
  out += ',';
  // Files mostly live on their folder's device, which the folder's line gives once.
  if (folder < folderIdentities_.size() && file.Device == folderIdentities_[folder].Device) {
    AppendNumber(out, file.Index);
  } else {
    out += '[';
    AppendNumber(out, file.Device);
    out += ',';
    AppendNumber(out, file.Index);
    out += ']';
  }
  out += ',';
  if (size) {
    AppendNumber(out, *size);
  } else {
    out += "null";
  }
  out += ',';
  AppendNumber(out, file.Birth);
  out += ',';
  AppendNumber(out, links);
  if (written) {
    out += ',';
    AppendNumber(out, *written);
  }
  if (!temporary.empty()) {
    out += ',';
    AppendRecordedName(out, temporary);
  }
  out += "]\n";
  check_ = ContinueCheck(check_, std::string_view(out).substr(start));
  if (++inBlock_ == kRecordBlock) EndBlock();
  WriteChunk();
}

void TRecordWriter::EndBlock() {
  if (inBlock_ == 0) return;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(check_));
  TJsonWriter json(text_);
  json.BeginObject().Member("check", std::string_view(hex, 16)).Member("rows", inBlock_);
  json.EndObject().EndLine();
  check_ = kCheckStart;
  inBlock_ = 0;
}

void TRecordWriter::WriteChunk() {
  if (text_.size() < kChunk) return;
  AsRecordStep([&] { file_.Append(text_); });
  written_ += static_cast<std::int64_t>(text_.size());
  text_.clear();
}

void TRecordWriter::Start() {
  EndBlock();
  const std::size_t size = text_.size();
  WriteDurably(file_, text_);
  written_ += static_cast<std::int64_t>(size);
  text_.shrink_to_fit();
  started_ = true;
}

TUndoWriter::TUndoWriter(const std::string& path, std::size_t attempt, std::size_t moves)
    : attempt_(attempt), outcomes_(file_, "undo_") {
  file_ = AsRecordStep([&] { return platform::TDurableFile::OpenForAppend(path); });
  // A run (or undo) that died while writing leaves a torn last line; this part starts on a line
  // of its own, and the torn line stays what it is: unreadable.
  text_.push_back('\n');
  TJsonWriter json(text_);
  json.BeginObject().Member("undo", attempt).Member("started", UtcNowText());
  json.Member("moves", moves).EndObject().EndLine();
}

void TUndoWriter::AddTemporary(std::size_t ordinal, std::string_view name) {
  TJsonWriter json(text_);
  std::string nameText;
  AppendRecordedName(nameText, name);
  json.BeginObject().Member("undo_temp", ordinal).Key("name").Raw(nameText);
  json.EndObject().EndLine();
}

void TUndoWriter::Start() { WriteDurably(file_, text_); }

}  // namespace sequora
