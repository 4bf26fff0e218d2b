// FactsAt: the facts of a name relative to an open folder (or the working folder), shared by the
// path-based facts and the pinned folder.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <optional>
#include <string>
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

// A statx time as a stamp: microseconds since 1970.
inline std::int64_t StampOf(const struct statx_timestamp& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

// What statx (asked for kIdentityMask, STATX_TYPE, STATX_SIZE and STATX_MTIME) gave of a name.
inline TNameIdentity NameIdentityOf(const struct statx& st) {
  TNameIdentity found;
  found.Identity = IdentityOf(st);
  found.IsFolder = S_ISDIR(st.stx_mode);
  if (!found.IsFolder) {
    found.Size = static_cast<std::int64_t>(st.stx_size);
    found.Written = StampOf(st.stx_mtime);
  }
  found.Names = st.stx_nlink;
  return found;
}
inline constexpr unsigned kNameMask = kIdentityMask | STATX_TYPE | STATX_SIZE | STATX_MTIME;

// The facts of `name` (NUL-terminated, may be empty for the folder `dirfd` itself) relative to
// `dirfd` (AT_FDCWD for the working folder). `hiddenText` decides the H letter: a path or name
// whose last part starts with '.'.
TEntryFacts EntryFactsAt(int dirfd, const char* name, std::string_view hiddenText,
                         const TFolderMount& mount);

// The open check of `name` relative to `dirfd`, as CheckOpen describes it.
std::int32_t CheckOpenAt(int dirfd, const char* name);

// Whether anything (a dangling link too) has `name` relative to `dirfd`.
bool NameExistsAt(int dirfd, const char* name);

// A name of ours for a file on its way (".sequora-<what>-<process>-<serial>.tmp"), short enough
// for any file system whatever the names around it, and never given twice by one process.
std::string PrivateName(std::string_view what);

// RenameNoReplace of two names relative to `dirfd`; `ways` keeps what the folder's file system
// was found to refuse, so that later renames there go the way that works at once. `folder`:
// whether `from` is a folder, where the caller has just looked (else it is looked at when the
// way needs to know).
TSysError RenameNoReplaceAt(int dirfd, const char* from, const char* to,
                            TRenameWays* ways = nullptr, std::optional<bool> folder = std::nullopt);

// The last write a placeholder of ours is given (2000-01-01 00:00:00 UTC, which every file
// system keeps exactly), so that one left by a run that was killed can be told from a file.
inline constexpr std::int64_t kPlaceholderSeconds = 946684800;

// Whether `name` holds a placeholder of ours: an empty file, or an empty folder, last written
// at kPlaceholderSeconds.
bool IsPlaceholderAt(int dirfd, const char* name);

}  // namespace sequora::platform
