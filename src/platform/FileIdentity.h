// FileIdentity: which file a name stands for, so that a later look can tell whether a name
// still holds the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sequora::platform {

// The file itself, whatever its names: device and inode on POSIX, volume serial number and
// file index on Windows; and its length (0 for a folder).
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of what `path` names, as the facts describe it (a link by its target, a
// dangling link by itself); nullopt when nothing has that name or it cannot be looked at.
std::optional<TFileIdentity> IdentityOf(const std::string& path);

// How many names (hard links) the file that `path` names has; 0 when it cannot be looked at.
// Two names of one file with a count of 1 are one entry seen twice (a file system that
// ignores case), never two links.
std::uint32_t NameCount(const std::string& path);

}  // namespace sequora::platform
