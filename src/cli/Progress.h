// Progress: one line on standard error that tells how far a long plan or run has come: done of
// total, the rate and the time left. It appears only once the work has taken about half a
// second, changes at most ten times a second, and is erased when the work ends.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/records/RunsLock.h"

namespace sequora {

// How a run or an undo waits while another of ours holds the runs folder: as `wait` says,
// telling on standard error what it waits for ("sequora-cli: waiting for another run or undo
// to end: run 12 in /photos, process 4242"), on a terminal or not: a script that seems to hang
// says why.
TLockWait LockWaitOf(bool wait);

// Whether standard error (or output) is a terminal that a person reads.
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// The line's text: "Renaming 1,200 of 5,000  300/s  0:13 left", the digits grouped as the user's
// locale groups them; a total of 0 is not known yet ("Reading 1,200  300/s").
std::string ProgressText(std::string_view label, std::size_t done, std::size_t total,
                         double seconds);

class TProgressLine {
 public:
  // Seconds since some fixed moment, and where the line's bytes go.
  using TClock = std::function<double()>;
  using TWrite = std::function<void(std::string_view)>;

  // A line that shows nothing at all when not `shown` (a pipe, a file, JSON output).
  TProgressLine(bool shown, std::string label);
  TProgressLine(bool shown, std::string label, TClock clock, TWrite write);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  void Report(std::size_t done, std::size_t total);
  // Erases the line if it was shown; the destructor does it otherwise.
  void Finish();

 private:
  bool shown_;
  std::string label_;
  TClock clock_;
  TWrite write_;
  double started_;
  double drawnAt_ = -1;
  std::size_t drawnWidth_ = 0;
};

}  // namespace sequora
