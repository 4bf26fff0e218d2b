// FileOps (POSIX): renaming without replacing, the non-blocking open check and errno texts.
#include "platform/FileOps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/posix/LinkRename.h"
#include "platform/posix/OpenForReading.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sequora::platform {
namespace {

TSysError ErrorOf(int code) { return TSysError{code, SystemMessage(code)}; }

int RenameAt2NoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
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

}  // namespace

TSysError LinkRename(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return ErrorOf(errno);
  if (::unlink(from.c_str()) != 0) {
    const int code = errno;
    ::unlink(to.c_str());
    return ErrorOf(code);
  }
  return {};
}

TSysError RenameNoReplace(const std::string& from, const std::string& to) {
  if (RenameAt2NoReplace(from.c_str(), to.c_str()) == 0) return {};
  const int code = errno;
  if (code != EINVAL && code != ENOSYS) return ErrorOf(code);
  // The file system (or kernel) cannot rename without replacing. A plain rename would replace,
  // so a file moves by link + unlink and a directory is refused with the original error.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return ErrorOf(errno);
  if (S_ISDIR(st.st_mode)) return ErrorOf(code);
  return LinkRename(from, to);
}

std::int32_t CheckOpen(const std::string& path) {
  constexpr std::int32_t kNotFound = 2;
  constexpr std::int32_t kCannotOpen = 103;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? kNotFound : kCannotOpen;
  }
  if (S_ISDIR(st.st_mode)) return 0;
  if (!IsOpenedForProbe(st)) return MayRead(path) ? 0 : kCannotOpen;
  const UniqueFd fd = OpenRegularForReading(path);
  if (!fd) return kCannotOpen;
  struct stat opened {};
  if (::fstat(fd.Get(), &opened) != 0) return errno;
  return 0;
}

std::string SystemMessage(int code) {
  char buffer[256] = {};
  return StrerrorText(::strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace sequora::platform
