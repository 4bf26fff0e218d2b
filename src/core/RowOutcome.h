// RowOutcome: what the renaming run did with one row.
#pragma once

#include <string>

namespace sequora {

enum class TRenameResult { Renamed, Unchanged, Failed };

struct TRowOutcome {
  std::string OldName;
  std::string NewName;
  std::string Folder;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;  // the reason, for a failed row; else empty
};

}  // namespace sequora
