// Application: the program's title, its hidden application window, the message loop, the
// standard error box and the one exception boundary of everything the system calls into.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "base/WinHandles.h"

namespace sequora::ui {

// The message of an error box: the text with "." appended when its last byte sorts after '.'.
std::string ErrorBoxText(const std::string& message);

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The one application object; exists for the whole program (and each window test).
  static TApplication& Instance();

  void SetTitle(const std::string& title);

  // The hidden window that stands for the application; never shown, no taskbar button.
  HWND Handle() const { return handle_.Get(); }

  // The main window: closing it ends the message loop.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  HWND MainWindow() const { return mainWindow_; }

  // Runs until WM_QUIT; returns its exit code.
  int Run();
  // Handles every waiting message once, as the loop would; false after WM_QUIT.
  bool ProcessMessages();
  // Dispatches one message as the loop does: a form's dialog keys first.
  void DispatchOne(MSG& msg);
  void Terminate() { PostQuitMessage(0); }

  // The error box for an exception that reached a handler.
  void ShowException(const std::exception& error);
  void ShowError(const std::string& message);
  // A refused key press.
  void Beep();

  // Seams for tests: when set, they replace the error box and the beep.
  std::function<void(const std::string& caption, const std::string& text)> ErrorBoxHook;
  std::function<void()> BeepHook;

 private:
  std::string title_;
  TWindowHandle handle_;
  HWND mainWindow_ = nullptr;
};

// The application object's shorthand.
inline TApplication& Application() { return TApplication::Instance(); }

// Runs `body` where the system called in (a window procedure, an OLE call, a creation step):
// an exception ends the body there and goes to the application's error box; `onError` is then
// the result.
template <typename F, typename R = std::invoke_result_t<F>>
R Guarded(F&& body, R onError = R()) {
  try {
    return body();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  } catch (...) {
    Application().ShowError("Unknown error");
  }
  return onError;
}
template <typename F>
requires std::is_void_v<std::invoke_result_t<F>>
void Guarded(F&& body) {
  Guarded([&] {
    body();
    return 0;
  });
}

// OleInitialize for the lifetime of the object, OleUninitialize at its end when it succeeded.
class TOleSession {
 public:
  TOleSession();
  ~TOleSession();
  TOleSession(const TOleSession&) = delete;
  TOleSession& operator=(const TOleSession&) = delete;

 private:
  bool ok_ = false;
};

// What every window program of ours starts with, in this order: OLE for the thread (file drops
// need it), the common controls, and the application object with its title. Everything goes
// again in the reverse order.
class TUiSession {
 public:
  explicit TUiSession(const std::string& title);

 private:
  TOleSession ole_;
  TApplication application_;
};

}  // namespace sequora::ui
