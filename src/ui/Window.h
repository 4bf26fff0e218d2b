// Window: the base of our own windows, with the one window-procedure trampoline that decodes the
// messages every window shares, and the subclassing of system controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/WinHandles.h"

namespace sequora::ui {

// A window of a class of our own. Derived classes handle their own messages in HandleMessage
// and pass the rest to TWindow::HandleMessage, which decodes what every window shares: a
// control's WM_COMMAND and WM_NOTIFY go to the control object that owns it (its click or change
// callback), a command without a control to OnCommand, WM_SIZE to OnSize.
class TWindow {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return handle_.Get(); }

  // The object of a window of one of our classes; null for any other window.
  static TWindow* FromHandle(HWND window);

 protected:
  struct TCreateParams {
    const wchar_t* ClassName = nullptr;
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    RECT Place{};  // left, top, right, bottom in the parent's client coordinates
    HWND Parent = nullptr;
    HBRUSH Background = nullptr;
  };
  // Registers the class (once) and creates the window bound to this object.
  void CreateHandle(const TCreateParams& params);
  // Destroys the window early (the destructor does it otherwise). Handle() still answers while
  // the window's destruction messages run; the trampoline lets go of it at WM_NCDESTROY.
  void DestroyHandle() {
    if (handle_) DestroyWindow(handle_.Get());
  }

  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // A menu command or a dialog key's command (IDOK, IDCANCEL) that no control sent.
  virtual void OnCommand(int id) {}
  // The client area's new size.
  virtual void OnSize(int width, int height) {}

 private:
  static LRESULT CALLBACK Trampoline(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  TWindowHandle handle_;
};

// A handler for the messages of a subclassed system control: returns true when it handled the
// message (then `result` is the answer), false to let the control have it.
using TSubclassHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

// Routes the control's messages through `handler` first, inside the exception boundary; the
// handler is dropped with the window.
void Subclass(HWND control, TSubclassHandler handler);

}  // namespace sequora::ui
