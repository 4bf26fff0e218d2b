// OpenForReading: the non-blocking, side-effect-free read probe shared by file facts and the
// open check.
#include "platform/posix/OpenForReading.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sequora::platform {

TUniqueFd OpenRegularForReading(int dirfd, const char* name) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#ifdef O_NOATIME
  // O_NOATIME is refused with EPERM for files the caller does not own (unless privileged);
  // the plain open then still answers the question.
  int fd = ::openat(dirfd, name, kFlags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return TUniqueFd(fd);
#endif
  return TUniqueFd(::openat(dirfd, name, kFlags));
}

bool MayRead(int dirfd, const char* name) {
  return ::faccessat(dirfd, name[0] == '\0' ? "." : name, R_OK, AT_EACCESS) == 0;
}

}  // namespace sequora::platform
