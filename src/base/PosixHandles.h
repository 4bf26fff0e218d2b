// PosixHandles: the owner of a POSIX file descriptor.
#pragma once

#include <unistd.h>

#include "base/UniqueHandle.h"

namespace sequora {

struct TFdTraits {
  using Type = int;
  static constexpr int Invalid() { return -1; }
  static int Adopt(int fd) { return fd < 0 ? -1 : fd; }
  static void Close(int fd) { ::close(fd); }
};
using TUniqueFd = TUniqueHandle<TFdTraits>;

}  // namespace sequora
