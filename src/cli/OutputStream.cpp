// OutputStream: one buffered UTF-8 stream to standard output or standard error.
#include "cli/OutputStream.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include "base/Utf16.h"
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace sequora {

TOutputStream::TOutputStream(TTarget target) : target_(target) { buffer_.reserve(kBlock * 2); }

TOutputStream::~TOutputStream() { Flush(); }

bool TOutputStream::Flush() {
  if (buffer_.empty() || failed_) {
    buffer_.clear();
    return !failed_;
  }
#ifdef _WIN32
  // The standard handles belong to the process; they are not ours to close.
  HANDLE handle = GetStdHandle(target_ == TTarget::StdOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    failed_ = true;
  } else if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(buffer_);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1 << 14));
      if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
        failed_ = true;
        break;
      }
      done += written;
    }
  } else {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1 << 20));
      if (!WriteFile(handle, buffer_.data() + done, chunk, &written, nullptr) || written == 0) {
        failed_ = true;
        break;
      }
      done += written;
    }
  }
#else
  const int fd = target_ == TTarget::StdOut ? STDOUT_FILENO : STDERR_FILENO;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = write(fd, buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
#endif
  buffer_.clear();
  return !failed_;
}

}  // namespace sequora
