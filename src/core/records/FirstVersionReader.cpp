// FirstVersionReader: a record of the first version read into what every version gives.
#include "core/records/FirstVersionReader.h"

#include <string_view>
#include <unordered_map>

namespace sequora {

namespace {

std::optional<TRenameResult> ResultOfWord(std::string_view word) {
  if (word == "renamed") return TRenameResult::Renamed;
  if (word == "unchanged") return TRenameResult::Unchanged;
  if (word == "failed") return TRenameResult::Failed;
  return std::nullopt;
}

}  // namespace

// The first key tells the kind of line. Rows come first in the file, so an unreadable line after
// an outcome or an undo line costs no row.
void TFirstVersionReader::Line(const TRecordLine& line) {
  TFlatLine& record = record_;
  if (line.TooLong || !record.Parse(line.Text)) {
    // A line among the rows that cannot be read is a damaged row. (A torn last line, the crash
    // the record is there for, never comes here unless it is too long to be a record's.)
    if (!sawRecordsAfterRows_) ++damagedRows_;
    return;
  }
  const std::string& key = record.FirstKey();
  if (key == "row") {
    Row(record);
  } else if (key == "outcome") {
    sawRecordsAfterRows_ = true;
    const std::string* word = record.String("result");
    const auto result = word ? ResultOfWord(*word) : std::nullopt;
    if (result) results_.push_back(*result);
    // Kept by the row's recorded number; Finish looks up its place in Rows once the rows are
    // settled. A line without a readable number is kept as none.
    if (result == TRenameResult::Failed) failedIndexes_.push_back(record.Number("outcome"));
  } else if (key == "end") {
    run_.Ended = true;
    endCounts_ =
        TResultCounts{record.Number("renamed").value_or(0), record.Number("unchanged").value_or(0),
                      record.Number("failed").value_or(0)};
  } else {
    sawRecordsAfterRows_ = true;
    undo_.Line(record);
  }
}

void TFirstVersionReader::Row(const TFlatLine& record) {
  const std::string* folder = record.String("folder");
  const std::string* oldName = record.String("old");
  const std::string* newName = record.String("new");
  const std::string* temporary = record.String("temp");
  const auto index = record.Number("row");
  const auto device = record.Number("device");
  const auto file = record.Number("file_id");
  std::optional<TRecordedRow> row;
  // The temporary name, the size and the folder's identity may be missing; without any one of
  // these seven the row is damaged.
  if (folder && oldName && newName && index && *index <= 0xFFFFFFFFu && device && file) {
    row = WithNames({}, run_.Names, *oldName, *newName,
                    temporary ? std::string_view(*temporary) : std::string_view());
  }
  if (!row) {
    TRecordedRow damaged;
    damaged.Damaged = true;
    damaged.NamesAt = static_cast<std::uint32_t>(run_.Names.size());
    ++run_.DamagedRows;
    run_.Rows.push_back(damaged);
    return;
  }
  const platform::TFileIdentity folderIdentity{record.Number("folder_device").value_or(0),
                                               record.Number("folder_id").value_or(0), 0};
  // The size of Folders is the place a new folder will take, used only when the key is new: the
  // third distinct folder gets 2, and its later rows find 2 again. The same path with another
  // identity is a folder of its own.
  const auto [it, added] =
      folders_.try_emplace({*folder, folderIdentity.Device, folderIdentity.Index},
                           static_cast<std::uint32_t>(run_.Folders.size()));
  if (added) run_.Folders.push_back({*folder, folderIdentity});
  row->Folder = it->second;
  row->Index = static_cast<std::uint32_t>(*index);
  row->File = {*device, *file, 0};
  if (const auto size = record.Number("size")) {
    row->Size = static_cast<std::int64_t>(*size);
    row->HasSize = true;
  }
  run_.Rows.push_back(*row);
}

// Must follow SettleRows, which may erase damaged rows: RunFailed goes by place in Rows, and an
// erasure afterwards would shift the marks onto other rows.
void TFirstVersionReader::Finish() {
  run_.DamagedRows += damagedRows_;
  run_.RunFailed.resize(run_.Rows.size());
  std::unordered_map<std::uint64_t, std::size_t> ordinalOf;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    // Recorded numbers and places can differ: when row 1's line could not be parsed, row 2 stands
    // at place 1, and outcome 2 marks RunFailed[1]. Of rows with the same number the first is
    // kept.
    if (!run_.Rows[k].Damaged) ordinalOf.emplace(run_.Rows[k].Index, k);
  }
  for (const auto index : failedIndexes_) {
    const auto found = index ? ordinalOf.find(*index) : ordinalOf.end();
    if (found != ordinalOf.end()) run_.RunFailed[found->second] = true;
  }
  TResultCounts counts;
  for (const TRenameResult result : results_) counts.Add(result);
  // The end line's totals win; the sum of the single outcomes serves a run that has no end line.
  run_.Counts = run_.Ended ? endCounts_ : counts;
}

}  // namespace sequora
