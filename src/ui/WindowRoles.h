// WindowRoles: the two parts a window of ours can play for the lower layers of the window
// library, found from its handle: a form works its controls as a dialog (the message loop hands
// it the dialog keys first; its controls tell it where the focus went and set its modal result),
// and a control takes its own commands and notifications from its parent. The loop and the
// window procedure reach forms and controls through these alone, without knowing their classes.
#pragma once

#include <windows.h>

#include <optional>

namespace sequora::ui {

// What a handler did with a message: the answer for the system when it handled it; none to let
// the window (or the next handler) have it.
using TAnswer = std::optional<LRESULT>;

class TFormRole {
 public:
  // The form a window belongs to: the window itself or its top-level ancestor; null when that
  // window plays no form's part.
  static TFormRole* Of(HWND window);

  // The form's share of the message loop, before a message is dispatched: the dialog keys.
  // True when the message was used up.
  virtual bool PreTranslateMessage(MSG& msg) = 0;
  // Told by every control of ours when it gains the focus.
  virtual void ControlFocused(HWND control) = 0;
  // Ends a modal showing with this result (what a button with a modal result does).
  virtual void SetModalResult(int result) = 0;

 protected:
  TFormRole() = default;
  ~TFormRole() = default;
  TFormRole(const TFormRole&) = delete;
  TFormRole& operator=(const TFormRole&) = delete;
};

class TControlRole {
 public:
  // The control a window (or a part of one, such as a spin edit's arrows) belongs to; null for
  // a window of no control of ours.
  static TControlRole* Of(HWND window);

  // A WM_COMMAND from the control, and a WM_NOTIFY (the answer when handled).
  virtual void HandleCommand(int code) = 0;
  virtual TAnswer HandleNotify(NMHDR& header) = 0;

 protected:
  TControlRole() = default;
  ~TControlRole() = default;
  TControlRole(const TControlRole&) = delete;
  TControlRole& operator=(const TControlRole&) = delete;
};

// The window plays the part from now on; null: it plays it no more. The window must be let go
// of before it is destroyed.
void SetFormRole(HWND window, TFormRole* form);
void SetControlRole(HWND window, TControlRole* control);

}  // namespace sequora::ui
