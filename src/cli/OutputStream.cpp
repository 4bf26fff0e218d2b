// OutputStream: one buffered UTF-8 stream to standard output or standard error.
#include "cli/OutputStream.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include "base/Utf16.h"
#include "platform/FileOps.h"
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace sequora {
namespace {

// Text gathers in each stream's buffer, and Flush pushes it to the process's standard output or
// standard error, looping until all of it is taken or the system refuses. Refusals go through
// Refused, which marks the stream and, for standard output, stores the cause in this process-wide
// value. Flush and StillOpen consult it first, and RunCli reads it at the end to decide how the
// program exits.
TOutputFailure gStdOutFailure;

}  // namespace

const TOutputFailure& StandardOutputFailure() { return gStdOutFailure; }

TOutputStream::TOutputStream(TTarget target) : target_(target) { buffer_.reserve(kBlock * 2); }

TOutputStream::~TOutputStream() { Flush(); }

bool TOutputStream::Flush() {
  if (target_ == TTarget::StdOut && gStdOutFailure.Refused) failed_ = true;
  // After a refusal the text is dropped, so a caller that keeps appending and flushing does not
  // fill memory.
  if (buffer_.empty() || failed_) {
    buffer_.clear();
    return !failed_;
  }
#ifdef _WIN32
  // The standard handles belong to the process; they are not ours to close.
  HANDLE handle = GetStdHandle(target_ == TTarget::StdOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    Refused(ERROR_INVALID_HANDLE);
  } else if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(buffer_);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1 << 14));
      if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
        Refused(GetLastError());
        break;
      }
      done += written;
    }
  } else {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1 << 20));
      // Zero bytes taken counts as a refusal, since the loop would otherwise never advance.
      if (!WriteFile(handle, buffer_.data() + done, chunk, &written, nullptr) || written == 0) {
        Refused(GetLastError());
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
    // A signal came before any byte was written, so the same range is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so ENOSPC stands in as the cause.
      Refused(written < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(written);
  }
#endif
  buffer_.clear();
  return !failed_;
}

bool TOutputStream::StillOpen() {
  if (target_ == TTarget::StdOut && gStdOutFailure.Refused) failed_ = true;
  if (failed_) return false;
#ifndef _WIN32
  pollfd wait{target_ == TTarget::StdOut ? STDOUT_FILENO : STDERR_FILENO, POLLOUT, 0};
  // The zero timeout makes this a look without waiting; poll reports POLLERR and POLLHUP even
  // though only POLLOUT was asked for.
  if (::poll(&wait, 1, 0) == 1 && (wait.revents & (POLLERR | POLLHUP))) Refused(EPIPE);
#endif
  return !failed_;
}

void TOutputStream::Refused(int code) {
  failed_ = true;
  // The first cause is kept; a refusal by standard error marks only its own stream.
  if (target_ != TTarget::StdOut || gStdOutFailure.Refused) return;
  gStdOutFailure.Refused = true;
#ifdef _WIN32
  gStdOutFailure.PipeClosed = code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE;
  gStdOutFailure.Error = platform::SystemMessage(code);
#else
  gStdOutFailure.PipeClosed = code == EPIPE;
  gStdOutFailure.Error = std::strerror(code);
#endif
}

}  // namespace sequora
