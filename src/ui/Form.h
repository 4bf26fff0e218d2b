// Form: a top-level window whose controls are worked with the keyboard as in a dialog: Tab and
// the arrows move the focus, Enter presses the default button, and the focus comes back to
// the control that had it whenever the window is activated again.
#pragma once

#include <windows.h>

#include "ui/Controls.h"
#include "ui/Window.h"

namespace sequora::ui {

class TForm : public TWindow {
 public:
  // The form a window belongs to (the window itself or its top-level ancestor); null when that
  // is no form of ours.
  static TForm* OfWindow(HWND window);

  // The button that Enter presses while the focus is not on another push button, and that
  // shows as the default button then.
  void SetDefaultButton(TButton* button);

  // The form's share of the message loop, before a message is dispatched: the dialog keys.
  // True when the message was used up.
  bool PreTranslateMessage(MSG& msg);

  // Told by every control of ours when it gains the focus.
  void ControlFocused(HWND control);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The smallest outer size the user can drag the window to; none when zero.
  void SetMinimumSize(SIZE size) { minimumSize_ = size; }

 private:
  void ShowDefaultButtonFor(HWND focus);
  void RestoreFocus();

  TButton* defaultButton_ = nullptr;
  HWND lastFocus_ = nullptr;
  SIZE minimumSize_{};
};

}  // namespace sequora::ui
