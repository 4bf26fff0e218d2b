// RowOutcome: what the renaming run (or an undo) did with one row, and how many rows came to
// each result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sequora {

enum class TRenameResult : std::uint8_t { Renamed, Unchanged, Failed };

// The word for a result wherever one is written (tables, JSON, run records): "renamed",
// "unchanged" or "failed".
constexpr const char* ResultWord(TRenameResult result) {
  switch (result) {
    case TRenameResult::Renamed: return "renamed";
    case TRenameResult::Unchanged: return "unchanged";
    case TRenameResult::Failed: break;
  }
  return "failed";
}

// How many rows of a run, or of an undo, came to each result.
struct TResultCounts {
  std::size_t Renamed = 0, Unchanged = 0, Failed = 0;
  void Add(TRenameResult result) {
    switch (result) {
      case TRenameResult::Renamed: ++Renamed; break;
      case TRenameResult::Unchanged: ++Unchanged; break;
      case TRenameResult::Failed: ++Failed; break;
    }
  }
};

}  // namespace sequora
