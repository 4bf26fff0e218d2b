// PlanClashes: the new names of a plan that a run would find taken, known before the run: by a
// file outside the set, by another row's old name still in place when the row's turn comes, or
// by an earlier row's new name.
#pragma once

#include <cstddef>
#include <vector>

#include "core/list/FileList.h"
#include "core/names/NewNames.h"
#include "core/run/RenameRun.h"
#include "core/list/RowError.h"

namespace sequora {

// One kind per row (None for a row without a clash); empty when no row has one. In the list
// order a row meets the old name of a later row (or of a row that keeps its name); in the safe
// order only a row that keeps its name holds its name to the end. A file outside the set is
// looked for in the row's folder as the plan pinned it; a file that holds the new name and is
// the row's own file (the new name differs only in case where the file system ignores case) is
// no clash. Folders reached by two paths count as one.
std::vector<TRowErrorKind> FindClashes(const TFileList& list, const TNewNames& names,
                                       TRunOrder order);

}  // namespace sequora
