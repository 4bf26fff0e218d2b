// Interrupt: Ctrl-C, SIGTERM and SIGHUP while files are being renamed. The rename under way ends,
// the run (or undo) takes no further step and writes its end, the program says how far it came
// and how to take it back, and then ends as the signal would have ended it (the shell sees 130,
// 143 or 129). Before the first rename nothing needs finishing: the signal ends the program at
// once, as if none of this were here.
#pragma once

#include <functional>

namespace sequora {

inline constexpr int kSignalHangUp = 1;
inline constexpr int kSignalInterrupt = 2;
inline constexpr int kSignalPipe = 13;
inline constexpr int kSignalTerminate = 15;

// While one is alive, the three signals ask the work to stop instead of ending the program
// (once its first rename is about to be made); its end puts them back as they were.
class TInterruptGuard {
 public:
  TInterruptGuard();
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

  // What the work asks before each step (TRunOptions::Stop): the first call says that renaming
  // begins, so that a signal from then on asks it to stop.
  static std::function<bool()> StopQuestion();
};

// The signal that asked the work to stop; 0 for none.
int StopSignal();

// Ends the program as `signal` would have, where the system can; returns otherwise.
void EndBySignal(int signal);

}  // namespace sequora
