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
  std::string Id;           // what a listing shows and an undo accepts
  std::uint64_t Seq = 0;    // the run's number; 0 for records of the first version
  std::int64_t Bytes = -1;  // the file's length, -1 until looked up (the listing may not say)
};

// The records in `folder`, oldest first, with their lengths where the listing gives them: by run
// number, which every run takes one above the highest there (so neither a clock set back nor the
// names of other files can put an older run after a newer one); records of the first version, which
// have no number, come before the rest in the order their names give (their start times). Only
// the names the program gives its records count (RecordFileName, and the first version's
// "20261215-174632-123456-ab12.jsonl"): any other file there is not ours, and is neither listed
// nor removed. A run lists the folder once, and numbers itself and prunes from that listing.
std::vector<TRecordFile> RecordFiles(const std::string& folder);

// The number the next run takes: one above the highest of `records` (1 for none). Throws
// TRecordError when that would pass kLastRunNumber.
std::uint64_t NextRunNumber(const std::vector<TRecordFile>& records);

// The record of run `id`: the id a listing shows, or the record's file name or path; none when
// no record of the folder has it.
std::optional<TRecordFile> FindRecord(const std::string& folder, std::string_view id);

// The record an undo takes back when none is named: the newest run that is not undone and may
// have renamed something. A run whose undo died part-way is not undone; one whose last undo left
// files alone is (the next undo goes on to the run before it; naming the run tries again).
std::optional<TRecordFile> RecordToUndo(const std::string& folder);

// Removes the oldest of `records` (the runs folder as the run listed it before it made its own
// record, `current`) beyond the newest `keep` and, where `bytes` is given, beyond `bytes` in
// all, counted from `current` (which always stays, whatever its length) back; from the first
// record that does not fit on, every older one goes. A length the listing did not give is
// looked up, only where `bytes` is given (a record gone meanwhile counts nothing).
void PruneRecords(const std::vector<TRecordFile>& records, const TRecordFile& current,
                  std::size_t keep, std::optional<std::int64_t> bytes);

}  // namespace sequora
