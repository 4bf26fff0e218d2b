// Files: writing, reading, listing and removing real files in tests, long paths included.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Paths.h"

namespace sequora::test {

// Makes or truncates the file and writes `bytes`; false when that fails.
bool TryWriteBytes(const fs::path& path, const std::string& bytes);
// The same, failing the current test when the file cannot be written.
void WriteBytes(const fs::path& path, const std::string& bytes);

// The file's bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadBytes(const fs::path& path);
// The file's bytes; empty when it cannot be opened.
std::string ReadAll(const fs::path& path);

// Whether anything (a dangling link too) has this path.
bool Exists(const fs::path& path);

// One entry of a folder.
struct TEntryName {
  fs::path Name;
  bool IsFolder = false;
};
// The entries of a folder but "." and ".."; none when it cannot be read.
std::vector<TEntryName> EntriesOf(const fs::path& folder);

// Removes the path and everything under it; what cannot be removed stays.
void RemoveTree(const fs::path& path);

}  // namespace sequora::test
