// EntryPaths: what a typed or listed path becomes as a row: a folder typed with a trailing
// separator is that folder, a path that names no renamable entry is refused, and a file given
// twice is one row.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/list/FileList.h"

namespace sequora {

// The path as the row is made from it: trailing separators dropped ("Photos/" is the folder
// Photos, as tab completion types it). Throws TUsageError for ".", ".." and a root ("/", and
// on Windows "C:\"), which no rename inside a folder can reach, saying what to give instead.
std::string_view EntryPath(std::string_view path);

// The rows that repeat an earlier row (a lower index): the same name in the same folder, however
// its path was spelled ("a.jpg", "./a.jpg", a path through a link to the folder), or the same
// file or folder when it has no other name (the file system ignores case). Ascending.
std::vector<std::size_t> RepeatedRows(const TFileList& list);

}  // namespace sequora
