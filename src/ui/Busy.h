// Busy: long work done on the window's own thread without the window freezing: while a TBusy
// lives, each Pump paints the window and answers the system (so it never shows as not
// responding), and the user's input to the window is thrown away until the work ends.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sequora::ui {

class TBusy {
 public:
  explicit TBusy(HWND window);
  ~TBusy();
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

  // Handles every message that waits, but input to the window: at the first call, then when
  // 50 ms have passed since the last time, so it may be called as often as the work likes.
  void Pump();
  // Whether it is time to show the progress (at once, then at most ten times a second).
  bool TimeToShow();

 private:
  HWND window_;
  HCURSOR cursor_;
  std::uint64_t shownAt_ = 0;
  std::uint64_t pumpedAt_ = 0;
  bool pumped_ = false;
  bool quit_ = false;
  int quitCode_ = 0;
};

}  // namespace sequora::ui
