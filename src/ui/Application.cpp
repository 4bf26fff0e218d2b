// Application: the program's title, its hidden application window, the message loop, the
// standard error box and the one exception boundary of everything the system calls into.
#include "ui/Application.h"

#include <commctrl.h>
#include <ole2.h>

#include <stdexcept>

#include "base/Utf16.h"
#include "ui/WindowRoles.h"

namespace sequora::ui {

namespace {

constexpr wchar_t kAppWindowClass[] = L"SequoraApplication";
TApplication* gInstance = nullptr;

void RegisterAppWindowClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kAppWindowClass;
  RegisterClassExW(&wc);  // a second registration fails harmlessly: the class stays
}

}  // namespace

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

TApplication::TApplication() {
  if (gInstance) throw std::logic_error("a second application object");
  gInstance = this;
  RegisterAppWindowClass();
  // A popup that is never shown: it has no taskbar button, the main window has that. It has a
  // window menu all the same, for the components that add entries to the application's menu.
  handle_.Reset(CreateWindowExW(WS_EX_TOOLWINDOW, kAppWindowClass, L"", WS_POPUP | WS_SYSMENU, 0, 0,
                                0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  // The application's menu offers what fits a program that is not one sizeable window: Restore,
  // Minimize, a separator and Close.
  if (HMENU menu = GetSystemMenu(handle_.Get(), FALSE)) {
    for (UINT command : {SC_MAXIMIZE, SC_SIZE, SC_MOVE}) DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

TApplication::~TApplication() { gInstance = nullptr; }

TApplication& TApplication::Instance() {
  if (!gInstance) throw std::logic_error("no application object");
  return *gInstance;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextW(handle_.Get(), Widen(title).c_str());
}

void TApplication::DispatchOne(MSG& msg) {
  if (TFormRole* form = TFormRole::Of(msg.hwnd); form && form->PreTranslateMessage(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int TApplication::Run() {
  MSG msg{};
  while (!terminating_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got < 0) break;
    if (got == 0) {
      Requested(static_cast<int>(msg.wParam));
      break;
    }
    DispatchOne(msg);
  }
  return EndOfLoop();
}

bool TApplication::ProcessMessages() {
  MSG msg;
  while (!terminating_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Requested(static_cast<int>(msg.wParam));
      break;
    }
    DispatchOne(msg);
  }
  if (!terminating_) return true;
  EndOfLoop();
  return false;
}

void TApplication::Terminate(int exitCode) {
  Requested(exitCode);
  // The system's own loops: a popup menu ends with EndMenu, a sizing or moving loop when its
  // window loses the mouse capture.
  EndMenu();
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  PostQuitMessage(exitCode);
}

void TApplication::Requested(int exitCode) {
  if (!terminating_) exitCode_ = exitCode;
  terminating_ = true;
}

int TApplication::EndOfLoop() {
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
  terminating_ = false;
  return exitCode_;
}

void TApplication::ShowException(const std::exception& error) { ShowError(error.what()); }

void TApplication::ShowError(const std::string& message) {
  std::string text = ErrorBoxText(message);
  if (ErrorBoxHook) {
    ErrorBoxHook(title_, text);
    return;
  }
  HWND owner = mainWindow_ && IsWindowVisible(mainWindow_) ? mainWindow_ : nullptr;
  MessageBoxW(owner, Widen(text).c_str(), Widen(title_).c_str(), MB_ICONERROR | MB_OK);
}

void TApplication::Beep() {
  if (BeepHook) {
    BeepHook();
    return;
  }
  MessageBeep(MB_OK);
}

TOleSession::TOleSession() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
TOleSession::~TOleSession() {
  if (ok_) OleUninitialize();
}

namespace {
// The common controls are started once per process; nothing undoes it.
bool StartCommonControls() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                      ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}
}  // namespace

TUiSession::TUiSession(const std::string& title) : ole_(), application_() {
  static const bool started = StartCommonControls();
  (void)started;
  application_.SetTitle(title);
}

}  // namespace sequora::ui
