// Window: the base of our own windows, with the one window-procedure trampoline that decodes the
// messages every window shares, and the subclassing of system controls.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "base/WinHandles.h"
#include "ui/WindowRoles.h"

namespace sequora::ui {

// A window of a class of our own. Derived classes handle their own messages in HandleMessage
// and pass the rest to TWindow::HandleMessage, which decodes what every window shares: a
// control's WM_COMMAND and WM_NOTIFY go to the control that owns it (TControlRole: its click or
// change callback), a command without a control to OnCommand, WM_SIZE to OnSize. A window object
// that plays a form's part (TFormRole) plays it for its window from WM_NCCREATE to WM_NCDESTROY.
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

// A handler for the messages of a subclassed window: the answer to a message it handled, none to
// let the window have it. It sees WM_NCDESTROY too, which the window always gets afterwards
// (whatever the handler answers).
using TSubclassHandler = std::function<TAnswer(HWND, UINT, WPARAM, LPARAM)>;

// Routes the window's messages through `handler` first, inside the exception boundary, for as
// long as the window lives. Throws TUiError when the system refuses.
void Subclass(HWND window, TSubclassHandler handler);

// The same for as long as the object lives: going, it puts the window back as it was, unless
// the window went first.
class TSubclassHook {
 public:
  TSubclassHook();
  ~TSubclassHook();
  TSubclassHook(const TSubclassHook&) = delete;
  TSubclassHook& operator=(const TSubclassHook&) = delete;

  // False when the system refuses (nothing is installed then).
  bool Install(HWND window, TSubclassHandler handler);
  void Remove();
  // Whether the handler is on a window that still exists.
  bool Installed() const;

  struct TState;

 private:
  std::unique_ptr<TState> state_;
};

}  // namespace sequora::ui
