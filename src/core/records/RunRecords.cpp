// RunRecords: the records in the user's runs folder.
#include "core/records/RunRecords.h"

#include <algorithm>

#include "core/records/RecordWriter.h"
#include "core/records/RunSummary.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// Finds records by their file names in the runs folder, and from that listing picks the next run
// number, a record by id, the run to undo and the old records to remove. RecordFiles sorts oldest
// first, and the rest lean on that order: NextRunNumber reads the last entry, while RecordToUndo
// and PruneRecords walk backwards from the newest. Only RecordToUndo looks inside records, through
// their summaries.
std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind(platform::kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether `name` is a record's name of the first version: its run's start time to the
// microsecond and four hexadecimal digits ("20261215-174632-123456-ab12.jsonl").
bool IsFirstVersionName(std::string_view name) {
  constexpr std::string_view kForm = "dddddddd-dddddd-dddddd-xxxx";
  // The exact length check keeps name[i] in range below and leaves no room for extra characters
  // before the extension.
  if (name.size() != kForm.size() + kRecordExtension.size() || !name.ends_with(kRecordExtension)) {
    return false;
  }
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = name[i];
    const bool digit = c >= '0' && c <= '9';
    const bool fits = kForm[i] == '-'   ? c == '-'
                      : kForm[i] == 'd' ? digit
                                        : digit || (c >= 'a' && c <= 'f');
    if (!fits) return false;
  }
  return true;
}

}  // namespace

std::vector<TRecordFile> RecordFiles(const std::string& folder) {
  std::vector<TRecordFile> records;
  for (platform::TStateFileEntry& file : platform::FilesIn(folder)) {
    TRecordFile record;
    if (const auto seq = SeqOfFileName(file.Name)) {
      record.Seq = *seq;
      record.Id = std::to_string(*seq);
    } else if (IsFirstVersionName(file.Name)) {
      record.Id = file.Name.substr(0, file.Name.size() - kRecordExtension.size());
    } else {
      continue;
    }
    record.Path = folder + platform::kPathSeparator + file.Name;
    record.Bytes = file.Size;
    records.push_back(std::move(record));
  }
  std::sort(records.begin(), records.end(), [](const TRecordFile& a, const TRecordFile& b) {
    // First-version records are given no number above, so the path decides among them; their names
    // open with a fixed-width start time, which makes path order time order.
    return a.Seq != b.Seq ? a.Seq < b.Seq : a.Path < b.Path;
  });
  return records;
}

std::uint64_t NextRunNumber(const std::vector<TRecordFile>& records) {
  const std::uint64_t highest = records.empty() ? 0 : records.back().Seq;
  // A number past the limit would get a file name that SeqOfFileName refuses, so its record would
  // drop out of every later listing.
  if (highest >= kLastRunNumber) {
    throw TRecordError("the runs folder holds a record numbered " + std::to_string(highest) +
                       ", the last number a run may take (move " + records.back().Path + " away)");
  }
  return highest + 1;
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
    // A run never undone, or whose undo died midway, still qualifies.
    if (summary.Undone == TUndoState::Done || summary.Undone == TUndoState::Partly) continue;
    // A run that tried no row moved nothing. (One whose every row failed may still have left a
    // file under a temporary name.)
    if (summary.Rows == 0) continue;
    return std::move(*it);
  }
  return std::nullopt;
}

void PruneRecords(const std::vector<TRecordFile>& records, const TRecordFile& current,
                  std::size_t keep, std::optional<std::int64_t> bytes) {
  std::int64_t total = std::max<std::int64_t>(current.Bytes, 0);
  std::size_t kept = 1;
  bool full = false;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->Path == current.Path) continue;
    // Once full, it stays full: every older record goes, even one small enough to fit. With 100
    // bytes allowed, a current record of 60 and older ones of 30, 20 and 5, the 30 stays (90), the
    // 20 would make 110, so both it and the 5 are removed.
    full = full || kept >= keep;
    std::int64_t length = 0;
    if (!full && bytes) {
      length =
          it->Bytes >= 0 ? it->Bytes : std::max<std::int64_t>(platform::FileLength(it->Path), 0);
      full = total + length > *bytes;
    }
    if (full) {
      platform::RemoveFile(it->Path);
      continue;
    }
    total += length;
    ++kept;
  }
}

}  // namespace sequora
