// Form: a top-level window whose controls are worked with the keyboard as in a dialog: Tab and
// the arrows move the focus, Enter presses the default button, and the focus comes back to
// the control that had it whenever the window is activated again.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/Controls.h"
#include "ui/Window.h"
#include "ui/WindowRoles.h"

namespace sequora::ui {

// What ends a modal showing of a form: none yet, OK or Cancel.
inline constexpr int kMrNone = 0;
inline constexpr int kMrOk = IDOK;
inline constexpr int kMrCancel = IDCANCEL;

// Where a form goes when it is shown: where it stands, or (the first time only) centred on the
// screen.
enum class TPosition { Designed, ScreenCenter };

// The frame of a fixed-size dialog: a title bar with only the close box.
inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
inline constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The top-left corner of a box of `size` centred in `area`, never above or left of the area's
// own corner (a box larger than the area starts at that corner).
POINT CentreIn(const RECT& area, SIZE size);

class TForm : public TWindow, public TFormRole {
 public:
  // The form a window belongs to (the window itself or its top-level ancestor); null when that
  // is no form of ours.
  static TForm* OfWindow(HWND window);

  // The button that Enter presses while the focus is not on another push button, and that
  // shows as the default button then.
  void SetDefaultButton(TButton* button);

  bool PreTranslateMessage(MSG& msg) override;
  void ControlFocused(HWND control) override;

  // Shows the form and waits, handling messages, until its modal result is set (by a button
  // with a modal result, or Cancel by the close box and Alt+F4); meanwhile every other window
  // of the program is disabled. Hides the form again and gives the result. The form is not
  // destroyed, so the next showing finds it where it was closed.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // Makes the form the active window, in front of the program's other windows.
  void BringForward();
  void SetModalResult(int result) override { modalResult_ = result; }
  bool Modal() const { return modal_; }

  // A seam for tests: runs each time a form has been shown modally, before its loop waits.
  static inline std::function<void(TForm&)> ModalShownHook;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The smallest outer size the user can drag the window to; none when zero.
  void SetMinimumSize(SIZE size) { minimumSize_ = size; }
  void SetPosition(TPosition position) { position_ = position; }
  // A dialog's window menu: only Move and Close stay.
  void KeepMoveAndCloseOnly();

 private:
  void ShowDefaultButtonFor(HWND focus);
  void RestoreFocus();
  // Centres the form on the screen; on the active window's monitor when that is another one.
  void PlaceOnScreenCentre(HWND activeWindow);

  TButton* defaultButton_ = nullptr;
  HWND lastFocus_ = nullptr;
  SIZE minimumSize_{};
  TPosition position_ = TPosition::Designed;
  int modalResult_ = kMrNone;
  bool modal_ = false;
};

}  // namespace sequora::ui
