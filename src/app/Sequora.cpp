// Sequora: the program's entry. Starts OLE and the application, runs the main window (and the
// About box it shows).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "ui/Application.h"

namespace {

// The program's arguments after its own name, as the system splits the command line.
std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> args;
  int count = 0;
  const sequora::TLocalHandle argv(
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
  sequora::ui::TUiSession session("Sequora");
  sequora::TMainForm form(CommandLineArgs());
  sequora::MainForm = &form;
  sequora::TAboutBox aboutBox;  // hidden until About is chosen
  sequora::AboutBox = &aboutBox;
  form.Show(StartupShowCommand());
  return sequora::ui::Application().Run();
}
