// FirstVersionReader: the lines of a record of the first version, whose every row line carried
// its folder's path and identity and whose outcomes were told row by row. Such records are still
// read, so that the runs they recorded can still be undone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/records/RecordLines.h"
#include "core/records/RecordedRun.h"

namespace sequora {

class TFirstVersionReader {
 public:
  // Reads into `run`, whose head has been read; an undo's lines go to `undo`.
  TFirstVersionReader(TRecordedRun& run, TUndoPart& undo) : run_(run), undo_(undo) {}

  // Each line after the head, in the file's order.
  void Line(const TRecordLine& line);
  // Whether a line after the rows (an outcome, an end, an undo) was read: renaming had begun.
  bool SawRecordsAfterRows() const { return sawRecordsAfterRows_; }
  // Once the rows are settled (see ReadRecordedRun): the damaged lines among the rows, which
  // rows failed and the run's counts.
  void Finish();

 private:
  void Row(const TFlatLine& record);

  TRecordedRun& run_;
  TUndoPart& undo_;
  TFlatLine record_;
  bool sawRecordsAfterRows_ = false;
  // Each folder once, by its path and identity.
  std::map<std::tuple<std::string, std::uint64_t, std::uint64_t>, std::uint32_t> folders_;
  std::vector<TRenameResult> results_;
  std::vector<std::optional<std::uint64_t>> failedIndexes_;
  TResultCounts endCounts_;
  std::size_t damagedRows_ = 0;
};

}  // namespace sequora
