// FileOps (POSIX): renaming without replacing, the non-blocking open check and errno texts, by
// path or relative to an open folder.
#include "platform/FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/FileNames.h"
#include "platform/posix/FactsAt.h"
#include "platform/posix/IoResult.h"
#include "platform/posix/LinkRename.h"
#include "platform/posix/OpenForReading.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sequora::platform {
namespace {

TSysError ErrorOf(int code) { return SysErrorOfErrno(code); }

int RenameAt2NoReplace(int dirfd, const char* from, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, dirfd, from, dirfd, to, RENAME_NOREPLACE));
#else
  errno = ENOSYS;
  return -1;
#endif
}

// glibc's strerror_r comes in a GNU form (returns the text) and an XSI form (fills the buffer);
// these two overloads accept whichever the headers declare.
[[maybe_unused]] const char* StrerrorText(char* result, const char*) { return result; }
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "";
}

// Whether `name` is in the folder with exactly these bytes (a look-up may find it by another
// case where the file system ignores case).
bool ListsExactly(int dirfd, const char* name) {
  const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return true;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

// Whether `b` finds the very entry `a` is: the same inode, or (where inode numbers are made up
// per name, as some FUSE file systems do) a file of the same kind, size and last write that
// the folder does not list under `b` itself.
bool SameFile(int dirfd, const char* a, const char* b) {
  struct statx sa {};
  struct statx sb {};
  if (::statx(dirfd, a, AT_SYMLINK_NOFOLLOW, kNameMask, &sa) != 0 ||
      ::statx(dirfd, b, AT_SYMLINK_NOFOLLOW, kNameMask, &sb) != 0) {
    return false;
  }
  const TNameIdentity one = NameIdentityOf(sa);
  const TNameIdentity other = NameIdentityOf(sb);
  if (one.Identity.Device != other.Identity.Device) return false;
  if (one.Identity.Index == other.Identity.Index) return true;
  return one.IsFolder == other.IsFolder && one.Size == other.Size && one.Written == other.Written &&
         !ListsExactly(dirfd, b);
}

// On a case-insensitive file system (a FAT memory stick, a case-folding folder) the target of a
// case-only rename ("photo.JPG" -> "photo.jpg") is the source itself, so the kernel refuses it
// as existing. The name then goes through a temporary one; each step refuses to replace, and
// the file gets its old name back if the last step fails (if it cannot, the error says where
// it is).
TSysError RenameThroughTemporaryName(int dirfd, const char* from, const char* to,
                                     TRenameWays* ways) {
  const std::string temporary = PrivateName("case");
  if (TSysError error = RenameNoReplaceAt(dirfd, from, temporary.c_str(), ways)) return error;
  TSysError error = RenameNoReplaceAt(dirfd, temporary.c_str(), to, ways);
  if (!error) return {};
  if (RenameNoReplaceAt(dirfd, temporary.c_str(), from, ways)) error.StrandedAt = temporary;
  return error;
}

TSysError LinkRenameAt(int dirfd, const char* from, const char* to) {
  if (::linkat(dirfd, from, dirfd, to, 0) != 0) return ErrorOf(errno);
  if (::unlinkat(dirfd, from, 0) != 0) {
    const int code = errno;
    ::unlinkat(dirfd, to, 0);
    return ErrorOf(code);
  }
  return {};
}

bool SameInode(const struct stat& a, const struct statx& b) {
  return a.st_dev == makedev(b.stx_dev_major, b.stx_dev_minor) && a.st_ino == b.stx_ino;
}

// Where the file system can neither refuse to replace in the rename nor link (FAT and exFAT
// through FUSE, and many other FUSE file systems): the new name is made first, exclusively, as
// an empty placeholder of ours (a folder: an empty folder of ours), held open so that its inode
// number stays its own, and the plain rename goes over it only while the name still holds it.
// Someone who takes the name first makes the placeholder fail; someone who fills the folder
// placeholder makes the rename fail. Only a file put in its place in the moment between the
// last look and the rename could be replaced: nothing closer can be had there. A placeholder
// the rename did not take is removed again.
TSysError RenameOverPlaceholder(int dirfd, const char* from, const char* to, bool folder) {
  const struct timespec marked[2] = {{kPlaceholderSeconds, 0}, {kPlaceholderSeconds, 0}};
  int held = -1;
  if (folder) {
    if (::mkdirat(dirfd, to, 0700) != 0) return ErrorOf(errno);
    held = ::openat(dirfd, to, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::utimensat(dirfd, to, marked, AT_SYMLINK_NOFOLLOW);
  } else {
    held = ::openat(dirfd, to, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (held < 0) return ErrorOf(errno);
    ::futimens(held, marked);
  }
  struct stat ours {};
  if (held < 0 || ::fstat(held, &ours) != 0) {
    const int code = errno;
    if (held >= 0) ::close(held);
    return ErrorOf(code);
  }
  const auto stillOurs = [&] {
    struct statx now {};
    return ::statx(dirfd, to, AT_SYMLINK_NOFOLLOW, kNameMask, &now) == 0 && SameInode(ours, now) &&
           (folder ? S_ISDIR(now.stx_mode) : S_ISREG(now.stx_mode) && now.stx_size == 0);
  };
  TSysError error;
  if (!stillOurs()) {
    error = ErrorOf(EEXIST);
  } else if (::renameat(dirfd, from, dirfd, to) != 0) {
    error = ErrorOf(errno);
    if (stillOurs()) ::unlinkat(dirfd, to, folder ? AT_REMOVEDIR : 0);
  }
  ::close(held);
  return error;
}

// Whether the rename's flag or the link was refused for what it is, not for the names given.
bool Unsupported(int code) {
  return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP;
}

}  // namespace

std::string PrivateName(std::string_view what) {
  static std::atomic<unsigned> serial = 0;
  return ".sequora-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(++serial) + ".tmp";
}

TSysError LinkRename(const std::string& from, const std::string& to) {
  return LinkRenameAt(AT_FDCWD, from.c_str(), to.c_str());
}

TSysError RenameNoReplaceAt(int dirfd, const char* from, const char* to, TRenameWays* ways,
                            std::optional<bool> isFolder) {
  TRenameWays learned;
  TRenameWays& way = ways ? *ways : learned;
  const auto caseOnly = [&](int code) {
    return code == EEXIST && DifferOnlyInCase(from, to) && SameFile(dirfd, from, to);
  };
  if (way.NoReplaceFlag != TRenameWays::Refused) {
    if (RenameAt2NoReplace(dirfd, from, to) == 0) {
      way.NoReplaceFlag = TRenameWays::Works;
      return {};
    }
    const int code = errno;
    if (caseOnly(code)) return RenameThroughTemporaryName(dirfd, from, to, &way);
    if (!Unsupported(code) || way.NoReplaceFlag == TRenameWays::Works) return ErrorOf(code);
    way.NoReplaceFlag = TRenameWays::Refused;
  }
  // The file system (or kernel) cannot rename without replacing, and a plain rename would
  // replace: a file moves by link and unlink where the file system links, else over a
  // placeholder.
  if (!isFolder) {
    struct stat st {};
    if (::fstatat(dirfd, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return ErrorOf(errno);
    isFolder = S_ISDIR(st.st_mode);
  }
  const bool folder = *isFolder;
  if (!folder && way.Links != TRenameWays::Refused) {
    TSysError linked = LinkRenameAt(dirfd, from, to);
    if (!linked) {
      way.Links = TRenameWays::Works;
      return {};
    }
    if (caseOnly(linked.Code)) return RenameThroughTemporaryName(dirfd, from, to, &way);
    // FAT refuses a link as not permitted.
    if (linked.Code != EPERM && !Unsupported(linked.Code) && linked.Code != EMLINK) return linked;
    if (way.Links == TRenameWays::Works) return linked;
    way.Links = TRenameWays::Refused;
  }
  TSysError placed = RenameOverPlaceholder(dirfd, from, to, folder);
  if (placed && caseOnly(placed.Code)) return RenameThroughTemporaryName(dirfd, from, to, &way);
  if (placed && folder && placed.Code == EPERM && !NameExistsAt(dirfd, to)) {
    // fusefat renames no folder over another, not even over an empty one of ours: it refuses
    // to replace a folder by itself, so the plain rename of a folder to a free name is as
    // safe as it gets there.
    if (::renameat(dirfd, from, dirfd, to) == 0) return {};
    return ErrorOf(errno);
  }
  return placed;
}

bool IsPlaceholderAt(int dirfd, const char* name) {
  struct statx st {};
  if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW, kNameMask, &st) != 0) return false;
  if (st.stx_mtime.tv_sec != kPlaceholderSeconds || st.stx_mtime.tv_nsec != 0) return false;
  if (S_ISREG(st.stx_mode)) return st.stx_size == 0;
  if (!S_ISDIR(st.stx_mode)) return false;
  const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(folder);
  return empty;
}

TSysError RenameNoReplace(const std::string& from, const std::string& to) {
  return RenameNoReplaceAt(AT_FDCWD, from.c_str(), to.c_str());
}

std::int32_t CheckOpenAt(int dirfd, const char* name) {
  const int empty = name[0] == '\0' && dirfd != AT_FDCWD ? AT_EMPTY_PATH : 0;
  struct stat st {};
  if (::fstatat(dirfd, name, &st, empty) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? kIoFileNotFound : kIoFileNotOpen;
  }
  if (S_ISDIR(st.st_mode)) return kIoOk;
  if (!IsOpenedForProbe(st)) return MayRead(dirfd, name) ? kIoOk : kIoFileNotOpen;
  const TUniqueFd fd = OpenRegularForReading(dirfd, name);
  if (!fd) return kIoFileNotOpen;
  struct stat opened {};
  if (::fstat(fd.Get(), &opened) != 0) return IoResultOfErrno(errno);
  return kIoOk;
}

std::int32_t CheckOpen(const std::string& path) { return CheckOpenAt(AT_FDCWD, path.c_str()); }

bool NameExistsAt(int dirfd, const char* name) {
  struct stat st {};
  return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ||
         (errno != ENOENT && errno != ENOTDIR);
}

bool NameExists(const std::string& path) { return NameExistsAt(AT_FDCWD, path.c_str()); }

std::string SystemMessage(int code) {
  char buffer[256] = {};
  return StrerrorText(::strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace sequora::platform
