// RunSummary: what a listing shows of a recorded run, read from the head and the end of its
// record only (a record of the first version, which told its counts line by line, is read whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records/RecordedRun.h"

namespace sequora {

struct TRunSummary {
  std::string Path;
  std::string Id;
  std::uint64_t Seq = 0;
  std::string Started;
  std::string Order;
  std::size_t Rows = 0;
  TResultCounts Counts;
  bool Ended = false;
  // Rows whose fate the record does not tell (a run that died after its last progress line).
  std::size_t Unsettled = 0;
  TUndoState Undone = TUndoState::None;
  std::vector<std::string> Folders;  // the first few
  std::size_t FolderCount = 0;
  bool Damaged = false;  // the head or the end cannot be read, or an undo found damage
  std::int64_t Bytes = 0;
};

// The summary of one record; Damaged set (and little else) when it cannot be read.
TRunSummary SummarizeRecordedRun(const std::string& path);

}  // namespace sequora
