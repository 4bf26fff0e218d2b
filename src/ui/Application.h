// Application: the program's title, its hidden application window, the message loop and the
// standard error box.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "ui/Handle.h"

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

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // The hidden window that stands for the application; never shown, no taskbar button.
  HWND Handle() const { return handle_.Get(); }

  // The main window: closing it ends the message loop. Its dialog keys (Tab, Enter, Esc) are
  // handled by IsDialogMessageW.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  HWND MainWindow() const { return mainWindow_; }

  // Runs until WM_QUIT; returns its exit code.
  int Run();
  // Handles every waiting message once, as the loop would; false after WM_QUIT.
  bool ProcessMessages();
  // Dispatches one message as the loop does (dialog keys first).
  void DispatchOne(MSG& msg);
  void Terminate() { PostQuitMessage(0); }

  // The error box for an exception that reached a window procedure.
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

}  // namespace sequora::ui
