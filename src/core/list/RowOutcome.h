// RowOutcome: what the renaming run did with one row (the row at the outcome's own index), as
// texts for showing it.
#pragma once

#include <cstdint>
#include <string>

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

struct TRowOutcome {
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;  // the reason, for a failed row; else empty
};

}  // namespace sequora
