// WindowTestKit: the test fixture that opens the real main window and reads back what it shows.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "support/StoredNaming.h"
#include "support/TempDir.h"
#include "ui/Application.h"

namespace sequora::test {

// Handles messages until `done` holds or about ten seconds of idle waiting have passed;
// returns whether it holds. A WM_QUIT seen on the way is remembered in `quitSeen`.
bool PumpUntil(const std::function<bool()>& done, bool* quitSeen = nullptr);
// Handles what is waiting now, as the loop would.
void PumpPending(bool* quitSeen = nullptr);

std::string CellText(HWND listView, int row, int column);
std::vector<std::string> Column(HWND listView, int column);
std::string PanelText(HWND statusBar, int panel);
int RowCount(HWND listView);
void SelectRows(HWND listView, const std::vector<int>& rows);

// A key press as the user makes it: posted to the focused control and handled by the loop.
void PressKey(HWND target, UINT virtualKey, bool* quitSeen = nullptr);
// The same with modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) held down while it is handled.
void PressKeyWith(HWND target, std::initializer_list<UINT> modifiers, UINT virtualKey,
                  bool* quitSeen = nullptr);
// Typed characters sent to a control, as the keyboard would after translation.
void TypeChars(HWND target, const std::wstring& text);

// A CF_HDROP or any other single-format data object, as a drag source offers it.
IDataObject* NewFileListData(const std::vector<std::wstring>& paths);
IDataObject* NewTextData(const std::wstring& text);

// A message-only window that runs `seen` when the message loop hands it its message: posted
// ahead of long work, the message is handled while the work pumps the queue, and `seen` looks
// at what the window shows then.
class TWatcher {
 public:
  explicit TWatcher(std::function<void()> seen);
  ~TWatcher();
  TWatcher(const TWatcher&) = delete;
  TWatcher& operator=(const TWatcher&) = delete;
  void Post() const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::function<void()> seen_;
};

// What the window answers when the list asks how to paint row `row` (the custom-draw request of
// the item's prepaint, as the list view sends it): the answer, the text colour after it (the
// request comes with `textBefore`) and whether the font it selected is bold.
struct TRowPaint {
  LRESULT Answer = 0;
  COLORREF TextColor = 0;
  bool Bold = false;
};
TRowPaint AskRowPaint(const TMainForm& form, int row, COLORREF textBefore);

// The program's settings key, as the tests set it up (the registry outlives each test program):
// ClearSettings (StoredNaming.h) leaves nothing stored, what a first start finds.
// The values the window's fields are built with, and nothing else: Start at "0", Count "0",
// Zero pad "1", Base name "EditBase", both texts empty, lower case off, spaces kept; the design
// place, size and column widths.
void StoreDesignSettings();

// The fixture: one application object for the whole program, a fresh window and a fresh
// temporary folder per test, error boxes and beeps captured.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Opens the window with these program arguments and waits until it is shown; the About box
  // is made, hidden, right after it. Unless `openWithStoredSettings_` says otherwise, the window
  // first finds the design values stored (StoreDesignSettings), so it opens as it is built.
  TMainForm& Open(const std::vector<std::string>& args = {});
  // Makes files (empty unless given content) in the temporary folder; returns their full paths.
  std::vector<std::string> MakeFiles(const std::vector<std::string>& names);
  std::string PathOf(const std::string& name) const;
  bool Exists(const std::string& name) const;

  std::optional<test::TempDir> temp_;
  std::optional<test::TempDir> state_;  // LOCALAPPDATA: where the runs' records go
  std::filesystem::path dir_;           // the temporary folder's path
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TAboutBox> aboutBox_;  // made right after the window, as the program does
  std::vector<std::string> errorBoxes_;
  int beeps_ = 0;
  // Whether Open leaves the settings key as the test set it up.
  bool openWithStoredSettings_ = false;
};

}  // namespace sequora::test
