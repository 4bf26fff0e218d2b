// Progress: one line on standard error that tells how far a long plan or run has come.
#include "cli/Progress.h"

#include <chrono>
#include <cstdio>

#include "platform/NumberText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sequora {

namespace {

// Keeps one line on standard error up to date while long work goes on. The work calls Report as
// often as it likes; the clock decides whether anything is drawn, and the width of the last
// drawing tells the next one, or Finish, how much to blank out. Clock and writer are passed in,
// with the steady clock and standard error as defaults. The notice about waiting for another run
// uses the same writer.
constexpr double kQuietSeconds = 0.5;
constexpr double kRedrawSeconds = 0.1;

std::string Grouped(std::size_t value) { return platform::GroupedNumber(value); }

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WriteToStandardError(std::string_view text) {
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
#else
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;  // a line that cannot be shown is no reason to stop the work
    text.remove_prefix(static_cast<std::size_t>(written));
  }
#endif
}

// Takes the POSIX descriptor number, 1 or 2; Windows maps it to the matching handle.
bool IsTerminal(int which) {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) !=
         FALSE;
#else
  return ::isatty(which) == 1;
#endif
}

}  // namespace

TLockWait LockWaitOf(bool wait) {
  TLockWait lockWait;
  lockWait.Wait = wait;
  lockWait.Waiting = [](const std::string& holder) {
    WriteToStandardError("sequora-cli: waiting for another run or undo to end" +
                         (holder.empty() ? std::string() : ": " + holder) + "\n");
  };
  return lockWait;
}

bool StandardErrorIsTerminal() { return IsTerminal(2); }
bool StandardOutputIsTerminal() { return IsTerminal(1); }

// For "Reading", 100 done of 850 in 10 seconds, the rate is 10/s and the 750 left need 75 seconds:
// "Reading 100 of 850  10/s  1:15 left". A total of 0 means it is not known, which leaves out both
// "of" and the time left.
std::string ProgressText(std::string_view label, std::size_t done, std::size_t total,
                         double seconds) {
  std::string text(label);
  text += ' ' + Grouped(done);
  if (total > 0) text += " of " + Grouped(total);
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    text += "  " + Grouped(static_cast<std::size_t>(rate)) + "/s";
    // Both counts are unsigned, so the difference is taken only when done is the smaller.
    if (total > done && total > 0) {
      const auto left = static_cast<long long>(static_cast<double>(total - done) / rate + 0.5);
      char clock[32];
      std::snprintf(clock, sizeof clock, "  %lld:%02lld left", left / 60, left % 60);
      text += clock;
    }
  }
  return text;
}

TProgressLine::TProgressLine(bool shown, std::string label)
    : TProgressLine(shown, std::move(label), SteadySeconds, WriteToStandardError) {}

TProgressLine::TProgressLine(bool shown, std::string label, TClock clock, TWrite write)
    : shown_(shown),
      label_(std::move(label)),
      clock_(std::move(clock)),
      write_(std::move(write)),
      started_(shown_ ? clock_() : 0) {}

TProgressLine::~TProgressLine() { Finish(); }

void TProgressLine::Report(std::size_t done, std::size_t total) {
  if (!shown_) return;
  const double now = clock_();
  // Work that ends within the first half second shows no line at all.
  if (now - started_ < kQuietSeconds) return;
  if (drawnAt_ >= 0 && now - drawnAt_ < kRedrawSeconds) return;
  drawnAt_ = now;
  const std::string text = ProgressText(label_, done, total, now - started_);
  // Carriage return and blanks over whatever the last line left: no terminal codes needed.
  std::string line = "\r" + text;
  // A text of 30 characters after one of 34 gets four blanks, which cover the old line's tail.
  if (text.size() < drawnWidth_) line.append(drawnWidth_ - text.size(), ' ');
  drawnWidth_ = text.size();
  write_(line);
}

// Blanks the line and leaves the cursor at its start for whatever is printed next. The width goes
// back to 0, so the destructor's call after an explicit one writes nothing.
void TProgressLine::Finish() {
  if (drawnWidth_ == 0) return;
  std::string blank(drawnWidth_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_(blank);
  drawnWidth_ = 0;
}

}  // namespace sequora
