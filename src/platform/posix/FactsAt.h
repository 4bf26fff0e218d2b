// FactsAt: the facts of a name relative to an open folder (or the working folder), shared by the
// path-based facts and the pinned folder.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <string_view>

#include "platform/PinnedFolder.h"

namespace sequora::platform {

// What is known of the folder the name is looked up in, so that the R letter and readability
// need no access call for the usual files: the folder's device, whether its mount is
// read-only, and the effective user when the folder was pinned.
struct TFolderMount {
  bool Known = false;
  dev_t Device = 0;
  bool ReadOnly = false;
  uid_t User = 0;
};

// What statx asks for whenever a file's identity is wanted.
inline constexpr unsigned kIdentityMask = STATX_INO | STATX_BTIME | STATX_NLINK;

// The identity statx gave: device, inode, and the birth time where the file system keeps one.
inline TFileIdentity IdentityOf(const struct statx& st) {
  TFileIdentity identity{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, 0};
  if (st.stx_mask & STATX_BTIME) {
    identity.Birth =
        static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1000000u + st.stx_btime.tv_nsec / 1000u;
  }
  return identity;
}

// The facts of `name` (NUL-terminated, may be empty for the folder `dirfd` itself) relative to
// `dirfd` (AT_FDCWD for the working folder). `hiddenText` decides the H letter: a path or name
// whose last part starts with '.'.
TEntryFacts EntryFactsAt(int dirfd, const char* name, std::string_view hiddenText,
                         const TFolderMount& mount);

// The open check of `name` relative to `dirfd`, as CheckOpen describes it.
std::int32_t CheckOpenAt(int dirfd, const char* name);

// Whether anything (a dangling link too) has `name` relative to `dirfd`.
bool NameExistsAt(int dirfd, const char* name);

// RenameNoReplace of two names relative to `dirfd`.
TSysError RenameNoReplaceAt(int dirfd, const char* from, const char* to);

}  // namespace sequora::platform
