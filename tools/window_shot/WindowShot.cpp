// WindowShot: opens the main window with the given files and walks it through the states of a
// scenario, telling a screenshot script where the window is at each state and waiting for it
// to take its picture. Unless a scenario says otherwise it starts as a first run does, with no
// settings kept, at the screen's top left corner; its settings are kept when it ends.
//   window_shot.exe SCENARIO FILE...
// For each state it prints "shot NAME LEFT TOP RIGHT BOTTOM" (the window's screen rectangle)
// and waits for one line on standard input before it goes on.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "app/MessageForm.h"
#include "app/UndoUnit.h"
#include "base/Utf16.h"
#include "platform/FolderLock.h"
#include "platform/StateFiles.h"
#include "wincomponents/kcBase.h"
#include "settings/StoredSettings.h"
#include "ui/Application.h"

namespace {

using sequora::TMainForm;

// Handles messages until none has come for a while: the window has painted what it will.
void Settle() {
  for (int quiet = 0; quiet < 5;) {
    if (!sequora::ui::Application().ProcessMessages()) return;
    quiet = MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT) == WAIT_TIMEOUT
                ? quiet + 1
                : 0;
  }
}

void ShotRect(const char* name, const RECT& r) {
  std::printf("shot %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
  std::fflush(stdout);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) std::exit(0);
}

void Shot(TMainForm& form, const char* name) {
  Settle();
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  ShotRect(name, r);
}

// Runs `open`, which shows something that waits in a loop of its own (a menu, a modal box), and
// `whileOpen` from inside that loop once what it shows has had time to paint.
void WhileOpen(const std::function<void()>& open, std::function<void()> whileOpen) {
  static std::function<void()> pending;
  pending = std::move(whileOpen);
  SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (pending) std::exchange(pending, nullptr)();
  });
  open();
}

// The window menu opened over the window, pictured as `name` with the window.
void ShotWindowMenu(TMainForm& form, const char* name) {
  Settle();
  WhileOpen([&] { SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' '); },
            [&form, name] {
              RECT r{}, menu{};
              GetWindowRect(form.Handle(), &r);
              if (HWND popup = FindWindowW(L"#32768", nullptr)) {
                UpdateWindow(popup);
                GetWindowRect(popup, &menu);
                UnionRect(&r, &r, &menu);
              }
              ShotRect(name, r);
              EndMenu();
            });
}

// Pictures each box of ours as it comes to wait for the user, naming them in turn, and closes
// each with OK; work between two boxes may take any time.
void ShotBoxesAsTheyShow(std::vector<const char*> names) {
  static std::vector<const char*> pending;
  static std::size_t next = 0;
  static bool shooting = false;
  pending = std::move(names);
  next = 0;
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    auto* box =
        dynamic_cast<sequora::TMessageForm*>(sequora::ui::TForm::OfWindow(GetActiveWindow()));
    if (shooting || !box || !box->Modal() || box->ModalResult() != sequora::ui::kMrNone) return;
    shooting = true;
    if (next + 1 >= pending.size()) KillTimer(nullptr, id);
    Settle();
    RECT r{};
    GetWindowRect(box->Handle(), &r);
    ShotRect(pending[next++], r);
    box->SetModalResult(sequora::ui::kMrOk);
    shooting = false;
  });
}

void Resize(TMainForm& form, int width, int height) {
  SetWindowPos(form.Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

// What a scenario's window starts from.
enum class TStart {
  Corner,    // no settings kept, moved to the screen's top left corner
  FirstRun,  // no settings kept, where a first run opens
  Kept,      // the settings the last run kept, where they put it
};

struct TScenario {
  const char* Name;
  std::function<void(TMainForm&, const sequora::ui::TScaler&)> Run;
  TStart Start = TStart::Corner;
  std::size_t ManyFiles = 0;  // when set, the list holds that many files of a folder of its own
};

// A folder of `count` empty files in the temporary folder; the files' paths.
std::vector<std::string> MakeManyFiles(const std::wstring& folder, std::size_t count) {
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::string> paths;
  for (std::size_t i = 1; i <= count; ++i) {
    std::wstring number = std::to_wstring(i);
    if (number.size() < 5) number.insert(0, 5 - number.size(), L'0');
    const std::wstring path = folder + L"\\scan " + number + L".tif";
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    paths.push_back(sequora::Narrow(path));
  }
  return paths;
}

TMainForm* busyForm = nullptr;

const TScenario kScenarios[] = {
    // Rows of files and a folder, each with its picture.
    {"icons", [](TMainForm& form, const sequora::ui::TScaler&) { Shot(form, "rows"); }},
    // The window menu open over the window: the standard entries, a separator and About.
    {"sysmenu", [](TMainForm& form, const sequora::ui::TScaler&) { ShotWindowMenu(form, "open"); }},
    // The About box, chosen from the window menu.
    {"about",
     [](TMainForm& form, const sequora::ui::TScaler&) {
       Settle();
       WhileOpen([&] { SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0); },
                 [] {
                   Settle();
                   RECT r{};
                   GetWindowRect(sequora::AboutBox->Handle(), &r);
                   ShotRect("box", r);
                   sequora::AboutBox->SetModalResult(sequora::ui::kMrOk);
                 });
     }},
    // The undo of a run: the window menu with its entry, the question, and the report, which
    // names the file whose old name was taken again meanwhile.
    {"undo",
     [](TMainForm& form, const sequora::ui::TScaler&) {
       Settle();
       const std::string first = std::string(form.FileList().OldName(0));
       std::string folder = form.FileList().FolderText(0);
       if (!folder.empty() && folder.back() != '\\') folder += '\\';
       SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
       const HANDLE taken = CreateFileW(sequora::Widen(folder + first).c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, 0, nullptr);
       if (taken != INVALID_HANDLE_VALUE) CloseHandle(taken);
       ShotWindowMenu(form, "menu");
       ShotBoxesAsTheyShow({"question", "report"});
       form.UndoUnit().Undo1Click();
       Shot(form, "after");
     }},
    // OK while another run or undo holds the runs folder: what the window says, and the run
    // once the other has ended and the user has chosen OK.
    {"busy",
     [](TMainForm& form, const sequora::ui::TScaler&) {
       static std::optional<sequora::platform::TFolderLock> other;
       other.emplace(sequora::platform::RunsFolder());
       other->TryTake();
       other->Describe("run 12 in C:\\users\\me\\Pictures\\Holiday, process 4242");
       Settle();
       WhileOpen([&form] { SendMessageW(form.OkBtn(), BM_CLICK, 0, 0); },
                 [] {
                   auto* box = dynamic_cast<sequora::TMessageForm*>(
                       sequora::ui::TForm::OfWindow(GetActiveWindow()));
                   if (!box) return;
                   Settle();
                   RECT r{};
                   GetWindowRect(box->Handle(), &r);
                   ShotRect("asked", r);
                   other.reset();
                   box->SetModalResult(sequora::ui::kMrOk);
                 });
       Shot(form, "renamed");
     }},
    // The window at its design size, grown, and back again.
    {"resize",
     [](TMainForm& form, const sequora::ui::TScaler& scale) {
       Shot(form, "design");
       Resize(form, scale(800), scale(600));
       Shot(form, "grown");
       Resize(form, scale(sequora::kDesignWidth), scale(sequora::kDesignHeight));
       Shot(form, "back");
     }},
    // A first run, and what the user then makes of it: moved, sized, columns dragged, fields
    // filled and boxes clicked. Its end keeps all of it for "second-start".
    {"first-start",
     [](TMainForm& form, const sequora::ui::TScaler& scale) {
       Shot(form, "first");
       SetWindowPos(form.Handle(), nullptr, scale(180), scale(120), scale(760), scale(520),
                    SWP_NOZORDER);
       const int widths[] = {150, 190, 150, 45, 120, 70};
       for (int n = 0; n < 6; ++n) ListView_SetColumnWidth(form.ListView(), n, scale(widths[n]));
       SetWindowTextW(form.EditBase(), L"Holiday");
       SetWindowTextW(form.EditStart(), L"7");
       SetWindowTextW(form.EditZero(), L"3");
       SetWindowTextW(form.EditOfT(), L" / ");
       SetWindowTextW(form.EditSeperator(), L" ");
       SendMessageW(form.CbCase(), BM_CLICK, 0, 0);    // lower case off
       SendMessageW(form.cbSpaces(), BM_CLICK, 0, 0);  // grayed -> checked: blanks kept
       Shot(form, "changed");
     },
     TStart::FirstRun},
    // A long renaming run: the status bar counts the rows while the window stays painted.
    {"progress",
     [](TMainForm& form, const sequora::ui::TScaler&) {
       Shot(form, "listed");
       busyForm = &form;
       // The run lets its window handle messages every few hundred rows: the timer comes in
       // there, and the picture is taken some way into the run.
       SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
         static int ticks = 0;
         if (++ticks < 6) return;
         KillTimer(nullptr, id);
         Shot(*busyForm, "renaming");
       });
       SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
       Shot(form, "renamed");
     },
     TStart::Corner, 3000},
    // The next run: everything as the last one left it.
    {"second-start", [](TMainForm& form, const sequora::ui::TScaler&) { Shot(form, "restored"); },
     TStart::Kept},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_shot SCENARIO FILE...\n");
    return 2;
  }
  const std::string scenario = sequora::Narrow(argv[1]);
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) files.push_back(sequora::Narrow(argv[i]));

  sequora::ui::TUiSession session("Sequora");
  for (const TScenario& s : kScenarios) {
    if (scenario != s.Name) continue;
    if (s.Start != TStart::Kept) {
      sequora::TkcRegistry reg;
      reg.DeleteKey(sequora::kSettingsKey);
    }
    std::wstring manyFolder;
    if (s.ManyFiles > 0) {
      wchar_t temp[MAX_PATH];
      GetTempPathW(MAX_PATH, temp);
      manyFolder = std::wstring(temp) + L"sequora-shot-" + std::to_wstring(GetCurrentProcessId());
      files = MakeManyFiles(manyFolder, s.ManyFiles);
    }
    TMainForm form(files);
    sequora::MainForm = &form;
    sequora::TAboutBox aboutBox;
    sequora::AboutBox = &aboutBox;
    if (s.Start == TStart::Corner) {
      SetWindowPos(form.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    form.Show(SW_SHOWNORMAL);
    s.Run(form, sequora::ui::TScaler{sequora::ui::DpiOf(form.Handle())});
    if (!manyFolder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(manyFolder), ignored);
    }
    return 0;
  }
  std::fprintf(stderr, "window_shot: no scenario '%s'\n", scenario.c_str());
  return 2;
}
