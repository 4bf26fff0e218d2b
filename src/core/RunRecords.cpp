// RunRecords: the records in the user's runs folder.
#include "core/RunRecords.h"

#include <algorithm>

#include "core/Journal.h"
#include "core/JournalReader.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

// Reads a folder's run records into a list sorted from oldest to newest, which the lookup, the
// choice of a run to undo and the pruning all build on. Each of them lists the folder again, so
// files added or removed between calls are seen.
std::vector<TRecordFile> RecordFiles(const std::string& folder) {
  std::vector<TRecordFile> records;
  std::vector<std::string> names;
  for (platform::TStateFileEntry& file : platform::FilesIn(folder)) {
    // A name that is nothing but the extension is skipped too, so the id cut from a name below is
    // never empty.
    if (file.Name.size() <= kJournalExtension.size() || !file.Name.ends_with(kJournalExtension)) {
      continue;
    }
    TRecordFile record;
    record.Path = folder + platform::kPathSeparator + file.Name;
    record.Bytes = file.Size;
    if (const auto seq = SeqOfFileName(file.Name)) {
      record.Seq = *seq;
      record.Id = std::to_string(*seq);
    } else {
      record.Id = file.Name.substr(0, file.Name.size() - kJournalExtension.size());
    }
    records.push_back(std::move(record));
  }
  // The path breaks ties between equal Seq values, which keeps the order the same from call to
  // call.
  std::sort(records.begin(), records.end(), [](const TRecordFile& a, const TRecordFile& b) {
    return a.Seq != b.Seq ? a.Seq < b.Seq : a.Path < b.Path;
  });
  return records;
}

std::optional<TRecordFile> FindRecord(const std::string& folder, std::string_view id) {
  for (TRecordFile& record : RecordFiles(folder)) {
    const std::string_view path = record.Path;
    // Without a separator, npos + 1 wraps to 0 and the whole path is the name.
    const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
    if (record.Id == id || name == id || path == id) return std::move(record);
  }
  return std::nullopt;
}

std::optional<TRecordFile> RecordToUndo(const std::string& folder) {
  std::vector<TRecordFile> records = RecordFiles(folder);
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const TRunSummary summary = SummarizeRecordedRun(it->Path);
    // A partly undone run is passed over as well, and the search goes on to older ones.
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
  const std::vector<TRecordFile> records = RecordFiles(folder);
  std::int64_t total = 0;
  std::size_t kept = 0;
  bool full = false;  // from the first record that does not fit on, every older one goes
  for (std::size_t k = records.size(); k-- > 0;) {
    const TRecordFile& record = records[k];
    const bool newest = k + 1 == records.size();
    // The newest record and `current` stay whatever the limits, but still count towards them.
    if (!newest && record.Path != current) {
      // With bytes = 100 and sizes 60, 50, 10 from the newest, 60 + 50 exceeds 100, so the 50 goes
      // and the 10 with it.
      full = full || kept >= keep || total + record.Bytes > bytes;
      if (full) {
        platform::RemoveFile(record.Path);
        continue;
      }
    }
    total += record.Bytes;
    ++kept;
  }
}

}  // namespace sequora
