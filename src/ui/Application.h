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

  // Runs until the program is told to end (Terminate, or a WM_QUIT); returns the exit code.
  int Run();
  // Handles every waiting message once, as the loop would; false once the program is told to
  // end, which the call then takes as answered, as the loop's end would.
  bool ProcessMessages();
  // Dispatches one message as the loop does: a form's dialog keys first.
  void DispatchOne(MSG& msg);
  // Tells the loop to end. A loop that the system runs inside a handler (a popup menu, the
  // sizing or moving of a window from the keyboard) may take the quit message for itself and
  // drop it: such a loop is ended as well, and the program's own loops stop at the request,
  // whatever became of the message.
  void Terminate(int exitCode = 0);
  // Told to end, and no loop of ours has ended for it yet.
  bool Terminating() const { return terminating_; }

  // The error box for an exception that reached a handler.
  void ShowException(const std::exception& error);
  void ShowError(const std::string& message);
  // A refused key press.
  void Beep();

  // Seams for tests: when set, they replace the error box and the beep.
  std::function<void(const std::string& caption, const std::string& text)> ErrorBoxHook;
  std::function<void()> BeepHook;

 private:
  // The program is to end with this code (the first request's code counts).
  void Requested(int exitCode);
  // A loop of ours ends: the request is answered, and a quit message still waiting goes too.
  int EndOfLoop();

  std::string title_;
  TWindowHandle handle_;
  HWND mainWindow_ = nullptr;
  bool terminating_ = false;
  int exitCode_ = 0;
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
