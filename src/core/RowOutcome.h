// RowOutcome: what the renaming run did with one row (the row at the outcome's own index).
#pragma once

#include <string>

namespace sequora {

enum class TRenameResult { Renamed, Unchanged, Failed };

struct TRowOutcome {
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;  // the reason, for a failed row; else empty
};

}  // namespace sequora
