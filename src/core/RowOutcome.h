// RowOutcome: what the renaming run did with one row (the row at the outcome's own index), as
// texts for showing it.
#pragma once

#include <cstdint>
#include <string>

namespace sequora {

enum class TRenameResult : std::uint8_t { Renamed, Unchanged, Failed };

struct TRowOutcome {
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;  // the reason, for a failed row; else empty
};

}  // namespace sequora
