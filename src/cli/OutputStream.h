// OutputStream: one buffered UTF-8 stream to standard output or standard error.
#pragma once

#include <string>
#include <string_view>

namespace sequora {

// Collects text and writes it in large blocks. On Windows a console gets the text through
// WriteConsoleW (so any name shows right whatever the console's code page); a pipe or file gets
// the UTF-8 bytes. Elsewhere the bytes go to the descriptor unchanged.
class TOutputStream {
 public:
  enum class TTarget { StdOut, StdErr };
  explicit TOutputStream(TTarget target);
  ~TOutputStream();
  TOutputStream(const TOutputStream&) = delete;
  TOutputStream& operator=(const TOutputStream&) = delete;

  // The buffer to append to; call MaybeFlush after a complete line.
  std::string& Buffer() { return buffer_; }
  TOutputStream& operator<<(std::string_view text) {
    buffer_.append(text);
    return *this;
  }
  // Writes the buffer once it holds a large block; it ends at a line end, so a console never
  // receives half a UTF-8 sequence.
  void MaybeFlush() {
    if (buffer_.size() >= kBlock) Flush();
  }
  // Whether the target can still take text, as far as can be told without writing any: a pipe
  // whose reader has gone cannot (it counts as refused from then on).
  bool StillOpen();
  // Writes everything collected; false when the target refused it, now or before (a closed
  // pipe, a full disk). Standard output refused once stays refused, whichever stream wrote it.
  bool Flush();

 private:
  // The target refused a write with the system's `code`.
  void Refused(int code);

  static constexpr std::size_t kBlock = 1 << 16;
  std::string buffer_;
  TTarget target_;
  bool failed_ = false;
};

// How standard output refused what was written to it, if it did: the pipe's reader went away
// (`| head -1`), or another error, in the system's words.
struct TOutputFailure {
  bool Refused = false;
  bool PipeClosed = false;
  std::string Error;
};
const TOutputFailure& StandardOutputFailure();

}  // namespace sequora
