// OpenForReading: the non-blocking, side-effect-free read probe shared by file facts and the
// open check.
#include "platform/posix/OpenForReading.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sequora::platform {

TUniqueFd OpenRegularForReading(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#ifdef O_NOATIME
  // O_NOATIME is refused with EPERM for files the caller does not own (unless privileged);
  // the plain open then still answers the question.
  int fd = ::open(path.c_str(), kFlags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return TUniqueFd(fd);
#endif
  return TUniqueFd(::open(path.c_str(), kFlags));
}

bool MayRead(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

}  // namespace sequora::platform
