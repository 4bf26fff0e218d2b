// Form: a top-level window whose controls are worked with the keyboard as in a dialog: Tab and
// the arrows move the focus, Enter presses the default button, and the focus comes back to
// the control that had it whenever the window is activated again.
#include "ui/Form.h"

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

}  // namespace

TForm* TForm::OfWindow(HWND window) {
  if (!window) return nullptr;
  return dynamic_cast<TForm*>(TWindow::FromHandle(GetAncestor(window, GA_ROOT)));
}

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
      if (auto* button = dynamic_cast<TButton*>(TControl::FromHandle(focus))) button->Click();
      return true;
    }
    if (defaultButton_) defaultButton_->Click();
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
  } look{IsPushButton(focus) ? focus : nullptr, defaultButton_ ? defaultButton_->Handle() : nullptr};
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

LRESULT TForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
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
    default:
      return TWindow::HandleMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::ui
