// RunSummary: a recorded run as --history lists it, read from its journal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/Journal.h"

namespace sequora {

struct TRunSummary {
  std::string Id;
  std::string Started;
  std::size_t Rows = 0;
  TResultCounts Counts;  // of the run's outcomes, as far as they were written
  bool Ended = false;
  std::string Undone;                // whether it was taken back: "no", "yes" or "partly"
  std::vector<std::string> Folders;  // each once, in the order the rows name them first
};

TRunSummary SummariseRun(const TJournal& journal);

}  // namespace sequora
