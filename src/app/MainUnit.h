// MainUnit: the main window, TMainForm, which shows the entry list and the naming fields.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/FileList.h"
#include "ui/Controls.h"
#include "ui/DropTarget.h"
#include "ui/Handle.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/SpinEdit.h"
#include "ui/Window.h"

namespace sequora {

// Control and command identifiers; tests reach the controls through them as a user would.
enum TMainFormId : int {
  kIdListView = 100,
  kIdStatusBar = 101,
  kIdOkBtn = IDOK,
  kIdCancelBtn = 102,
  kIdCbCase = 103,
  kIdCbSpaces = 104,
  kIdEditZero = 110,  // each spin edit's up-down has the next identifier
  kIdEditOf = 112,
  kIdEditStart = 114,
  kIdEditSeperator = 120,
  kIdEditOfT = 121,
  kIdEditBase = 122,
  kIdAddItems1 = 200,
  kIdDeleteItem1 = 201,
  kIdCut1 = 210,
  kIdCopy1 = 211,
  kIdPaste1 = 212,
};

// The one window the user works in. The list is the core's entry list, shown through an
// owner-data list view; the naming fields are copied into the list's options on every change.
class TMainForm : public ui::TWindow {
 public:
  // Builds the window and its controls with their design values, then runs the creation
  // sequence with the program's arguments (after its own name). The window stays hidden.
  explicit TMainForm(std::vector<std::string> commandLineArgs);
  ~TMainForm() override;

  void Show(int showCommand);

  // What the window shows, for the entry and the tests.
  TFileList& FileList() { return list_; }
  HWND ListView() const { return listView_; }
  HWND StatusBar() const { return statusBar_; }
  HWND Panel1() const { return panel1_.Handle(); }
  HWND OkBtn() const { return okBtn_; }
  HWND CancelBtn() const { return cancelBtn_; }
  HWND CbCase() const { return cbCase_; }
  HWND cbSpaces() const { return cbSpaces_; }
  HWND EditStart() const { return editStart_.Edit(); }
  HWND EditOf() const { return editOf_.Edit(); }
  HWND EditZero() const { return editZero_.Edit(); }
  HWND EditOfT() const { return editOfT_; }
  HWND EditSeperator() const { return editSeperator_; }
  HWND EditBase() const { return editBase_; }
  const ui::TPopupMenu& PopupMenu1() const { return popupMenu1_; }
  const ui::TPopupMenu& PopupMenu2() const { return popupMenu2_; }
  ui::TFileDropTarget* DropFileTarget() const { return dropFileTarget_.Get(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Construction of the controls (WM_CREATE) and their places.
  void CreateControls();
  void LayoutControls();
  void ApplyFonts();

  // Message decoding.
  LRESULT OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR& header);
  LRESULT OnListNotify(NMHDR& header);
  void OnContextMenu(HWND source, POINT screenPoint);
  void OnDefaultKey();

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void DropFileTargetDrop(const std::vector<std::string>& paths);
  void AddItems1Click();
  void DeleteItem1Click();
  void PopupMenu1Popup();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void CancelBtnClick();
  void OkBtnClick();
  void About1Click();
  bool ListViewEditing();
  void ListViewChange();
  LRESULT ListViewCustomDrawItem(NMLVCUSTOMDRAW& draw);
  void EditBaseChange();
  void EditStartChange();
  void EditOfChange();
  void EditZeroChange();
  void EditOfTChange();
  void EditSeperatorChange();
  void CbCaseClick();
  void cbSpacesClick();

  // Private operations.
  void AddFiles(const std::vector<std::string>& paths);
  void AddCommandLineFiles();
  void ComposeAllNames();
  void UpdateStatus();
  void LoadSettings();
  void SaveSettings();
  // Tells the list view how many rows the entry list has now; the selection starts afresh.
  void SyncRowCount();
  std::optional<std::size_t> FirstSelected() const;
  std::vector<std::size_t> SelectedRows() const;
  void GetDisplayText(NMLVDISPINFOW& info);

  std::vector<std::string> commandLineArgs_;
  TFileList list_;
  ui::TScaler scale_;
  ui::TFontHandle font_;
  ui::TFontHandle boldFont_;
  ui::TImageListHandle okGlyphs_;
  ui::TImageListHandle cancelGlyphs_;
  ui::TPopupMenu popupMenu1_;
  ui::TPopupMenu popupMenu2_;
  ui::TComPtr<ui::TFileDropTarget> dropFileTarget_;
  std::wstring displayText_;
  bool destroyed_ = false;
  bool quitting_ = false;  // the loop has been told to end, or the owner object is going

  // Controls: children of the window or of Panel1, destroyed with them.
  ui::TPanel panel1_;
  HWND listView_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND okBtn_ = nullptr;
  HWND cancelBtn_ = nullptr;
  HWND cbCase_ = nullptr;
  HWND cbSpaces_ = nullptr;
  ui::TSpinEdit editZero_{0, 10};
  ui::TSpinEdit editOf_{0, 2147483647};
  ui::TSpinEdit editStart_{0, 2147483647};
  HWND editSeperator_ = nullptr;
  HWND editOfT_ = nullptr;
  HWND editBase_ = nullptr;
  struct TPlacedChild {
    HWND Handle;
    RECT Design;  // in Panel1 at 96 dpi
  };
  std::vector<TPlacedChild> panelChildren_;
};

// The application's main window while the program runs.
extern TMainForm* MainForm;

}  // namespace sequora
