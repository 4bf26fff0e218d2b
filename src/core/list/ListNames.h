// ListNames: the new names of a list's rows, composed from its naming options when asked for
// (a row's, for the New Name column; every row's at once, for a plan or a run), each row
// numbered by its place in list order, or in its folder's rows when each folder is numbered on
// its own.
#pragma once

#include <cstddef>
#include <string>

#include "core/list/FileList.h"
#include "core/names/NewNames.h"

namespace sequora {

// The New Name column of a row, composed now from the list's Options, its place and the count
// of the rows numbered with it.
std::string ComposeNewName(const TFileList& list, std::size_t index);
// Every row's new name, in list order, composed once into one buffer.
TNewNames ComposeNames(const TFileList& list);
// The most rows numbered together: the row count, or with per-folder numbering the largest
// folder's.
std::size_t NumberedRows(const TFileList& list);

}  // namespace sequora
