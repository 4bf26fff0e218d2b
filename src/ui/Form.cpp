// Form: a top-level window whose controls are worked with the keyboard as in a dialog: Tab and
// the arrows move the focus, Enter presses the default button, and the focus comes back to
// the control that had it whenever the window is activated again.
#include "ui/Form.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ui/Application.h"
#include "ui/UiError.h"

namespace sequora::ui {

namespace {

bool ModifierDown() {
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

bool IsPushButton(HWND window) {
  if (!window) return false;
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (_wcsicmp(className, L"Button") != 0) return false;
  const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The visible, enabled top-level windows of this thread but `except`, disabled; enabled again
// when the object goes (those that still exist).
class TDisabledWindows {
 public:
  explicit TDisabledWindows(HWND except) : except_(except) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          auto& self = *reinterpret_cast<TDisabledWindows*>(data);
          if (window != self.except_ && IsWindowVisible(window) && IsWindowEnabled(window))
            self.windows_.push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    for (HWND window : windows_) EnableWindow(window, FALSE);
  }
  ~TDisabledWindows() {
    for (HWND window : windows_) {
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
  }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;

 private:
  HWND except_;
  std::vector<HWND> windows_;
};

}  // namespace

POINT CentreIn(const RECT& area, SIZE size) {
  const LONG left = area.left + (area.right - area.left - size.cx) / 2;
  const LONG top = area.top + (area.bottom - area.top - size.cy) / 2;
  return POINT{std::max(left, area.left), std::max(top, area.top)};
}

TForm* TForm::OfWindow(HWND window) { return dynamic_cast<TForm*>(TFormRole::Of(window)); }

void TForm::SetDefaultButton(TButton* button) {
  defaultButton_ = button;
  ShowDefaultButtonFor(GetFocus());
}

bool TForm::PreTranslateMessage(MSG& msg) {
  HWND form = Handle();
  if (!form || !IsWindow(form)) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    // Only a plain Enter is the dialog key; with Shift, Ctrl or Alt it is the control's own.
    if (ModifierDown()) return false;
    HWND focus = GetFocus();
    if (!focus || (focus != form && !IsChild(form, focus))) return false;
    if (SendMessageW(focus, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&msg)) &
        DLGC_WANTALLKEYS)
      return false;
    if (IsPushButton(focus)) {
      // The click runs here, in the loop, not in a window procedure: it needs its own boundary.
      if (auto* button = dynamic_cast<TButton*>(TControl::FromHandle(focus)))
        Guarded([button] { button->Click(); });
      return true;
    }
    if (defaultButton_) Guarded([this] { defaultButton_->Click(); });
    return true;
  }
  if (!IsDialogMessageW(form, &msg)) return false;
  // The dialog keys move the focus without telling the form what to show as default.
  ShowDefaultButtonFor(GetFocus());
  return true;
}

void TForm::ControlFocused(HWND control) {
  lastFocus_ = control;
  ShowDefaultButtonFor(control);
}

void TForm::ShowDefaultButtonFor(HWND focus) {
  // A push button with the focus is what Enter presses, so it alone shows as the default;
  // otherwise the default button does. Every push button is set, since the system's dialog keys
  // change their looks too.
  struct TLook {
    HWND Focus;
    HWND Default;
  } look{IsPushButton(focus) ? focus : nullptr,
         defaultButton_ ? defaultButton_->Handle() : nullptr};
  if (!look.Focus) look.Focus = look.Default;
  EnumChildWindows(
      Handle(),
      [](HWND child, LPARAM data) -> BOOL {
        const auto& wanted = *reinterpret_cast<const TLook*>(data);
        if (!IsPushButton(child)) return TRUE;
        const bool isDefault = child == wanted.Focus;
        const bool shown = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        if (shown != isDefault)
          SendMessageW(child, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&look));
}

void TForm::RestoreFocus() {
  HWND form = Handle();
  HWND target = lastFocus_;
  if (!target || !IsWindow(target) || !IsChild(form, target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target)) {
    target = GetNextDlgTabItem(form, nullptr, FALSE);
  }
  if (target) SetFocus(target);
}

int TForm::ShowModal() {
  HWND form = Handle();
  if (!form) throw std::logic_error("a form without a window shown modally");
  if (modal_) throw TUiError("The window is shown modally already");
  HWND active = GetActiveWindow();
  if (position_ == TPosition::ScreenCenter) {
    PlaceOnScreenCentre(active);
    position_ = TPosition::Designed;  // later showings find the form where it was closed
  }
  modalResult_ = kMrNone;
  int result = kMrCancel;
  {
    const TDisabledWindows others(form);
    modal_ = true;
    ShowWindow(form, SW_SHOW);
    SetActiveWindow(form);
    if (ModalShownHook) ModalShownHook(*this);
    MSG msg;
    // The program ending closes the box as by Cancel; the request stands for the program's loop.
    while (modalResult_ == kMrNone && IsWindow(form) && !Application().Terminating()) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) Application().Terminate(static_cast<int>(msg.wParam));
        break;
      }
      Application().DispatchOne(msg);
    }
    modal_ = false;
    if (modalResult_ != kMrNone) result = modalResult_;
    // The other windows come back before the form hides, so the activation returns to them.
  }
  if (IsWindow(form)) ShowWindow(form, SW_HIDE);
  if (active && active != form && IsWindow(active)) SetActiveWindow(active);
  return result;
}

void TForm::BringForward() {
  HWND form = Handle();
  if (!form) return;
  if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
  SetForegroundWindow(form);
  SetActiveWindow(form);
}

void TForm::PlaceOnScreenCentre(HWND activeWindow) {
  RECT frame{};
  GetWindowRect(Handle(), &frame);
  const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  POINT at = CentreIn(area, size);
  if (activeWindow) {
    HMONITOR activeMonitor = MonitorFromWindow(activeWindow, MONITOR_DEFAULTTONEAREST);
    const RECT placed{at.x, at.y, at.x + size.cx, at.y + size.cy};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST) != activeMonitor &&
        GetMonitorInfoW(activeMonitor, &info)) {
      at = CentreIn(info.rcMonitor, size);
    }
  }
  SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::KeepMoveAndCloseOnly() {
  HMENU menu = GetSystemMenu(Handle(), FALSE);
  if (!menu) return;
  for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE | MIIM_ID;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item)) continue;
    const bool drop = (item.fType & MFT_SEPARATOR) || item.wID == SC_RESTORE ||
                      item.wID == SC_SIZE || item.wID == SC_MINIMIZE || item.wID == SC_MAXIMIZE ||
                      item.wID == SC_TASKLIST;
    if (drop) DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  }
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // A modal form closes as by Cancel and lives on; any other goes the default way.
      if (!modal_) return TWindow::HandleMessage(msg, wParam, lParam);
      modalResult_ = kMrCancel;
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
        return 0;
      }
      if (!HIWORD(wParam)) RestoreFocus();  // not while minimised
      return 0;
    case WM_SETFOCUS:
      // The frame itself never keeps the focus: it goes on to the control that had it.
      RestoreFocus();
      return 0;
    case WM_GETMINMAXINFO:
      if (minimumSize_.cx > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{minimumSize_.cx, minimumSize_.cy};
      }
      return 0;
    default: return TWindow::HandleMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::ui
