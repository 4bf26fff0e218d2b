// RunRecords: the records in the user's runs folder: which runs there are (oldest first), the
// one an undo takes back, and the removal of old records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sequora {

// A record in the runs folder.
struct TRecordFile {
  std::string Path;
  std::string Id;         // what a listing shows and an undo accepts
  std::uint64_t Seq = 0;  // the run's number; 0 for records of the first version
  std::int64_t Bytes = 0;
};

// The records in `folder`, oldest first: by run number, which every run takes one above the
// highest there (so neither a clock set back nor the names of other files can put an older run
// after a newer one); records of the first version, which have no number, come before the rest
// in the order their names give (their start times).
std::vector<TRecordFile> RecordFiles(const std::string& folder);

// The record of run `id`: the id a listing shows, or the record's file name or path; none when
// no record of the folder has it.
std::optional<TRecordFile> FindRecord(const std::string& folder, std::string_view id);

// The record an undo takes back when none is named: the newest run that is not undone and may
// have renamed something. A run whose undo died part-way is not undone.
std::optional<TRecordFile> RecordToUndo(const std::string& folder);

// Removes the oldest records beyond the newest `keep`, and beyond `bytes` in all counted from
// the newest; never `current` (the record of the run being written) and never the newest.
// The lengths are those noted beside the records (below) where there is a note, so that a run
// need not look at each record; a record is removed by size only on the lengths the files have.
void PruneRecords(const std::string& folder, const std::string& current, std::size_t keep,
                  std::int64_t bytes);

// Notes of the records' lengths, in a small file beside them (kRecordSizesName, a line
// "name<TAB>length" each, the last line of a name counting): a run notes its record's length
// when it has written its end, and an undo forgets it before it appends to the record and notes
// it again at its end. A record without a note (its run died, a note was lost) is looked at.
// Both are worth doing, not needed: a failure is let be.
inline constexpr std::string_view kRecordSizesName = "sizes.txt";
void NoteRecordSize(const std::string& path, std::int64_t bytes);
void ForgetRecordSize(const std::string& path);

}  // namespace sequora
