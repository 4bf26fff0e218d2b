// FileIdentity (POSIX): device and inode from stat, lstat for a dangling link.
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace sequora::platform {

// Identifies what a path leads to by following links, whereas the name count describes the path's
// own entry, so for a symbolic link it counts the link's names, not its target's.
std::optional<TFileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))) {
    return std::nullopt;
  }
  const std::int64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
  return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), size};
}

std::uint32_t NameCount(const std::string& path) {
  struct stat st {};
  // Zero stands for any lstat failure, not just a missing name.
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::uint32_t>(st.st_nlink);
}

}  // namespace sequora::platform
