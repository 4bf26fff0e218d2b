// Busy: long work done on the window's own thread without the window freezing.
#include "ui/Busy.h"

namespace sequora::ui {

namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_CONTEXTMENU;
}

}  // namespace

TBusy::TBusy(HWND window) : window_(window), cursor_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

TBusy::~TBusy() {
  SetCursor(cursor_);
  // A quit that came during the work is for the loop, after it.
  if (quit_) PostQuitMessage(quitCode_);
}

void TBusy::Pump() {
  // The system wants an answer within seconds; a look at the queue twenty times a second is
  // plenty, and each look has its cost (under Wine a call to its server).
  const std::uint64_t now = GetTickCount64();
  if (pumped_ && now - pumpedAt_ < 50) return;
  pumped_ = true;
  pumpedAt_ = now;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_ = true;
      quitCode_ = static_cast<int>(msg.wParam);
      continue;
    }
    if (IsInput(msg.message) && (msg.hwnd == window_ || IsChild(window_, msg.hwnd))) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool TBusy::TimeToShow() {
  const std::uint64_t now = GetTickCount64();
  if (now - shownAt_ < 100) return false;
  shownAt_ = now;
  return true;
}

}  // namespace sequora::ui
