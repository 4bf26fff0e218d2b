// ReadOnlyFile: a regular file opened to read its bytes where they lie (a part of a photo or a
// video, never the whole), without changing it or its access time where the system allows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/UniqueHandle.h"

namespace sequora::platform {

// A file descriptor on POSIX, a file or directory handle on Windows: what a read-only file and
// a pinned folder hold. Closed by the backend.
struct TSystemHandleTraits {
#ifdef _WIN32
  using Type = void*;
  static constexpr Type Invalid() { return nullptr; }
  static Type Adopt(Type handle);  // INVALID_HANDLE_VALUE is none too
#else
  using Type = int;
  static constexpr Type Invalid() { return -1; }
  static Type Adopt(Type fd) { return fd < 0 ? -1 : fd; }
#endif
  static void Close(Type handle);
};

class TReadOnlyFile {
 public:
  TReadOnlyFile() = default;
  // `size`: the file's length when it was opened; no read is made past it.
  TReadOnlyFile(TSystemHandleTraits::Type handle, std::uint64_t size)
      : handle_(handle), size_(size) {}

  bool IsOpen() const { return static_cast<bool>(handle_); }
  // Copies up to `size` bytes from `offset` into `out`; how many it copied (fewer at the end of
  // the file, 0 past it or when the read fails).
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;

 private:
  TUniqueHandle<TSystemHandleTraits> handle_;
  std::uint64_t size_ = 0;
};

}  // namespace sequora::platform
