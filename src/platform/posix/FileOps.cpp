// FileOps (POSIX): renaming without replacing, the non-blocking open check and errno texts, by
// path or relative to an open folder.
#include "platform/FileOps.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "platform/posix/FactsAt.h"
#include "platform/posix/IoResult.h"
#include "platform/posix/LinkRename.h"
#include "platform/posix/OpenForReading.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sequora::platform {
namespace {

TSysError ErrorOf(int code) { return TSysError{code, IoResultOfErrno(code), SystemMessage(code)}; }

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

bool DifferOnlyInCase(std::string_view a, std::string_view b) {
  if (a == b) return false;
  auto widen = [](std::string_view text) {
    std::u16string wide(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                         &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                         &error);
    wide.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
    return wide;
  };
  const std::u16string wa = widen(a);
  const std::u16string wb = widen(b);
  UErrorCode status = U_ZERO_ERROR;
  return u_strCaseCompare(reinterpret_cast<const UChar*>(wa.data()),
                          static_cast<int32_t>(wa.size()),
                          reinterpret_cast<const UChar*>(wb.data()),
                          static_cast<int32_t>(wb.size()), U_FOLD_CASE_DEFAULT, &status) == 0 &&
         U_SUCCESS(status);
}

bool SameFile(int dirfd, const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstatat(dirfd, a, &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(dirfd, b, &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// On a case-insensitive file system (a FAT memory stick, a case-folding folder) the target of a
// case-only rename ("photo.JPG" -> "photo.jpg") is the source itself, so the kernel refuses it
// as existing. The name then goes through a temporary one; each step refuses to replace, and
// the file gets its old name back if the last step fails.
TSysError RenameThroughTemporaryName(int dirfd, const char* from, const char* to) {
  const std::string temporary = std::string(to) + ".sequora-" + std::to_string(::getpid());
  if (RenameAt2NoReplace(dirfd, from, temporary.c_str()) != 0) return ErrorOf(errno);
  if (RenameAt2NoReplace(dirfd, temporary.c_str(), to) == 0) return {};
  const TSysError error = ErrorOf(errno);
  RenameAt2NoReplace(dirfd, temporary.c_str(), from);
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

}  // namespace

TSysError LinkRename(const std::string& from, const std::string& to) {
  return LinkRenameAt(AT_FDCWD, from.c_str(), to.c_str());
}

TSysError RenameNoReplaceAt(int dirfd, const char* from, const char* to) {
  if (RenameAt2NoReplace(dirfd, from, to) == 0) return {};
  const int code = errno;
  if (code == EEXIST && DifferOnlyInCase(from, to) && SameFile(dirfd, from, to)) {
    return RenameThroughTemporaryName(dirfd, from, to);
  }
  if (code != EINVAL && code != ENOSYS) return ErrorOf(code);
  // The file system (or kernel) cannot rename without replacing. A plain rename would replace,
  // so a file moves by link + unlink and a directory is refused with the original error.
  struct stat st {};
  if (::fstatat(dirfd, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return ErrorOf(errno);
  if (S_ISDIR(st.st_mode)) return ErrorOf(code);
  return LinkRenameAt(dirfd, from, to);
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
