// FileFacts (POSIX): one statx per entry, relative to its folder, mapped onto the Windows
// attribute bits; the system's access check only where owner and mode cannot settle it.
#include "platform/FileFacts.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/posix/FactsAt.h"
#include "platform/posix/OpenForReading.h"

namespace sequora::platform {
namespace {

constexpr unsigned kFactsMask =
    STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE | STATX_MTIME | kIdentityMask;

// A dot name is hidden; "." and ".." name folders by their place, not their own name, so they
// are not. Trailing separators ("photos/.cache/") do not hide the name.
bool NameIsHidden(std::string_view path) {
  const std::size_t nameEnd = path.find_last_not_of('/');
  if (nameEnd == std::string_view::npos) return false;
  const std::size_t slash = path.find_last_of('/', nameEnd);
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view name = path.substr(nameStart, nameEnd + 1 - nameStart);
  return name[0] == '.' && name != "." && name != "..";
}

// The name as the access calls take it: an empty name is the folder `dirfd` itself.
const char* AccessName(const char* name) { return name[0] == '\0' ? "." : name; }

// R means the current user may not write it. An immutable file and a file on a read-only mount
// are read-only for everyone; the owner (not root) writes by the owner's write bit, access
// lists included; root writes anything else. Whatever those do not settle (another owner's
// file, a file on another mount than its folder) the system's access check decides, where only
// a refusal counts: a dangling link, whose target is missing, is not thereby read-only.
bool IsReadOnly(int dirfd, const char* name, const struct statx& st, const TFolderMount& mount) {
  if ((st.stx_attributes_mask & STATX_ATTR_IMMUTABLE) &&
      (st.stx_attributes & STATX_ATTR_IMMUTABLE)) {
    return true;
  }
  const bool sameMount = mount.Known && makedev(st.stx_dev_major, st.stx_dev_minor) == mount.Device;
  if (sameMount) {
    const bool mountMatters = S_ISREG(st.stx_mode) || S_ISDIR(st.stx_mode) || S_ISLNK(st.stx_mode);
    if (mount.ReadOnly && mountMatters) return true;
    if (st.stx_uid == mount.User && mount.User != 0) return (st.stx_mode & S_IWUSR) == 0;
    if (mount.User == 0) return false;
  }
  if (::faccessat(dirfd, AccessName(name), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY;
}

// Whether the current user may open a regular file for reading, decided from its owner and mode
// where they settle it: only the owner's bits count for the owner (access lists included), and a
// privileged user reads any file that has a read bit. Everything else asks the system's own
// access check. No file is opened just to list it.
bool MayReadRegular(int dirfd, const char* name, const struct statx& st,
                    const TFolderMount& mount) {
  if (mount.Known) {
    if (st.stx_uid == mount.User && mount.User != 0) return (st.stx_mode & S_IRUSR) != 0;
    if (mount.User == 0 && (st.stx_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0) return true;
  }
  return MayRead(dirfd, name);
}

}  // namespace

std::optional<TLocalTime> LocalTimeOfStamp(std::int64_t stamp) {
  const std::time_t t = static_cast<std::time_t>(UnixSecondsOfStamp(stamp));
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return TLocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t UnixSecondsOfStamp(std::int64_t stamp) {
  // Microseconds, rounded down (before 1970 too).
  return stamp / 1000000 - (stamp % 1000000 < 0 ? 1 : 0);
}

std::optional<TLocalTime> LocalTimeOfUnixSeconds(std::int64_t seconds) {
  constexpr std::int64_t kMicrosPerSecond = 1000000;
  if (seconds > INT64_MAX / kMicrosPerSecond || seconds < INT64_MIN / kMicrosPerSecond) {
    return std::nullopt;
  }
  return LocalTimeOfStamp(seconds * kMicrosPerSecond);
}

TEntryFacts EntryFactsAt(int dirfd, const char* name, std::string_view hiddenText,
                         const TFolderMount& mount) {
  TEntryFacts facts;
  // An empty name is the folder itself only when there is a folder to mean; an empty path is
  // nothing.
  const int empty = name[0] == '\0' && dirfd != AT_FDCWD ? AT_EMPTY_PATH : 0;
  struct statx own {};
  if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | empty, kFactsMask, &own) != 0) {
    facts.Access = errno == ENOENT || errno == ENOTDIR ? kIoFileNotFound : kIoFileNotOpen;
    return facts;
  }
  facts.Identity = IdentityOf(own);
  facts.Names = own.stx_nlink;
  if (S_ISLNK(own.stx_mode)) {
    facts.IsLink = true;
    facts.OwnSize = static_cast<std::int64_t>(own.stx_size);
    facts.OwnStamp = StampOf(own.stx_mtime);
  }
  // Follow links, as a file manager shows a link by its target. A dangling link still exists
  // as a name that can be renamed, so it is described by the link itself and marked unreadable.
  struct statx st = own;
  bool dangling = false;
  if (S_ISLNK(own.stx_mode) && ::statx(dirfd, name, empty, kFactsMask, &st) != 0) {
    st = own;
    dangling = true;
  }

  std::int32_t attributes = 0;
  const bool isFolder = S_ISDIR(st.stx_mode);
  if (isFolder) attributes |= kAttrDirectory;
  if (!dangling && IsReadOnly(dirfd, name, st, mount)) attributes |= kAttrReadOnly;
  if (NameIsHidden(hiddenText)) attributes |= kAttrHidden;
  facts.Attributes = attributes;
  if (isFolder) return facts;

  facts.Stamp = StampOf(st.stx_mtime);
  facts.HasTime = true;
  if (dangling) {
    facts.ReadError = true;
    facts.Access = kIoFileNotFound;  // the open check follows the link and finds nothing
  } else if (S_ISREG(st.stx_mode)) {
    facts.ReadError = !MayReadRegular(dirfd, name, st, mount);
    if (!facts.ReadError) facts.Size = static_cast<std::int64_t>(st.stx_size);
  } else {
    facts.ReadError = !MayRead(dirfd, name);
  }
  if (facts.ReadError && !dangling) facts.Access = kIoFileNotOpen;
  return facts;
}

TFileFacts ReadFileFacts(const std::string& path) {
  const TEntryFacts entry = EntryFactsAt(AT_FDCWD, path.c_str(), path, TFolderMount{});
  TFileFacts facts;
  facts.Attributes = entry.Attributes;
  facts.Size = entry.Size;
  if (entry.HasTime) facts.Time = LocalTimeOfStamp(entry.Stamp);
  facts.ReadError = entry.ReadError;
  return facts;
}

}  // namespace sequora::platform
