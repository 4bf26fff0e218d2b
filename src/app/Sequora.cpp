// Sequora: the program's entry. Starts OLE and the application, runs the main window.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/MainUnit.h"
#include "platform/win32/Utf16.h"
#include "ui/Application.h"
#include "ui/Handle.h"

namespace {

// The program's arguments after its own name, as the system splits the command line.
std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> args;
  int count = 0;
  sequora::ui::TLocalHandle argv(
      reinterpret_cast<HLOCAL>(CommandLineToArgvW(GetCommandLineW(), &count)));
  auto* words = reinterpret_cast<wchar_t**>(argv.Get());
  for (int i = 1; words && i < count; ++i) args.push_back(sequora::Narrow(words[i]));
  return args;
}

// Maximised or minimised when the starter asked for it, else normal.
int StartupShowCommand() {
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  GetStartupInfoW(&info);
  if (info.dwFlags & STARTF_USESHOWWINDOW) {
    if (info.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
    if (info.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
  }
  return SW_SHOWNORMAL;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  sequora::ui::TOleSession ole;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                      ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  sequora::ui::TApplication application;
  application.SetTitle("Sequora");
  int exitCode = 0;
  {
    sequora::TMainForm form(CommandLineArgs());
    sequora::MainForm = &form;
    form.Show(StartupShowCommand());
    exitCode = application.Run();
  }
  return exitCode;
}
