// RenameRun: gives every row its new name inside its own folder, in list order, never replacing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileList.h"
#include "core/RowOutcome.h"

namespace sequora {

// True when `name` can be given to a file of this platform exactly as it stands and stays in
// its folder: not empty, ".", ".." or holding a separator; on Windows also none of < > : " / \ | ? *
// or a control character, no trailing dot or blank, no reserved device name, at most 255 UTF-16
// units; on POSIX at most 255 bytes.
bool IsValidNewName(std::string_view name);

// Why the row cannot be renamed to `newName`, known before trying: "Invalid filename" for a new
// name that IsValidNewName refuses or a row without an old name; nullopt otherwise.
std::optional<std::string> RenameBlocker(const TFileRow& row, const std::string& newName);

// Renames every row in index order and returns one outcome per row, in list order. A row whose
// new name is its old one is unchanged when its file is still there, else it fails as not found.
// The list itself is not changed: TFileList::KeepFailedRows takes the outcomes back to it.
std::vector<TRowOutcome> RunRenames(const TFileList& list);

}  // namespace sequora
