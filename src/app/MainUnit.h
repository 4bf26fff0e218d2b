// MainUnit: the main window, TMainForm, which shows the entry list and the naming fields.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UndoUnit.h"
#include "base/WinHandles.h"
#include "wincomponents/kcBase.h"
#include "wincomponents/kcCtrls.h"
#include "wincomponents/kcShell.h"
#include "core/list/FileList.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/DropTarget.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/SpinEdit.h"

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

// The window's place and outer size at 96 dpi when nothing else says where it goes; also its
// smallest size.
inline constexpr int kDesignLeft = 43, kDesignTop = 30, kDesignWidth = 550, kDesignHeight = 408;

// The list's columns, in their order; each row's cells are asked for by these.
enum class TColumn : int { OldName, NewName, Folder, Size, Time, Attributes };
inline constexpr std::size_t kColumnCount = 6;

// Where the panel's controls stand for a given dpi and font: one rectangle per control of the
// panel, in the order they are made (the tab order), in Panel1's client coordinates, for a
// panel of `panelHeight` pixels. `textWidth` measures a caption in the font of that dpi.
struct TPanelPlace {
  const wchar_t* Caption;  // the control's caption; empty for fields and group boxes
  bool IsLabel;
  RECT Place;
  int Field;  // a label's field on the same line (an index into the places); -1 for none
};
std::vector<TPanelPlace> PanelLayout(const ui::TScaler& scale, int panelHeight,
                                     const std::function<int(const std::wstring&)>& textWidth);

// The one window the user works in. The list is the core's entry list, shown through an
// owner-data list view; the naming fields are copied into the list's options on every change.
class TMainForm : public ui::TForm, public TUndoWindow {
 public:
  // Builds the window and its controls with their design values, then runs the creation
  // sequence with the program's arguments (after its own name). The window stays hidden.
  explicit TMainForm(std::vector<std::string> commandLineArgs);
  ~TMainForm() override;

  void Show(int showCommand);

  // What the window shows, for the entry and the tests.
  TFileList& FileList() { return list_; }
  HWND ListView() const override { return listView_.Handle(); }
  HWND StatusBar() const { return statusBar_.Handle(); }
  HWND Panel1() const { return panel1_.Handle(); }
  HWND OkBtn() const { return okBtn_.Handle(); }
  HWND CancelBtn() const { return cancelBtn_.Handle(); }
  HWND CbCase() const { return cbCase_.Handle(); }
  HWND cbSpaces() const { return cbSpaces_.Handle(); }
  HWND EditStart() const { return editStart_.Handle(); }
  HWND EditOf() const { return editOf_.Handle(); }
  HWND EditZero() const { return editZero_.Handle(); }
  HWND EditOfT() const { return editOfT_.Handle(); }
  HWND EditSeperator() const { return editSeperator_.Handle(); }
  HWND EditBase() const { return editBase_.Handle(); }
  ui::TFileDropTarget* DropFileTarget() const { return dropFileTarget_.Get(); }
  TkcShellImageList& kcShellImageList() { return kcShellImageList_; }
  TkcSystemMenu& kcSystemMenu() { return *kcSystemMenu_; }
  const TkcMenuItem& About1() const { return *about1_; }
  TUndoUnit& UndoUnit() { return *undoUnit_; }

  // Long work on the rows or their files (adding many, renaming, an undo): the window stays
  // painted and shows how far the work has come; its input is ignored, and nothing else
  // touches the rows, until it ends.
  class TWork {
   public:
    explicit TWork(TMainForm& form);
    ~TWork();
    void Show(const char* what, std::size_t done, std::size_t total);

   private:
    TMainForm& form_;
    ui::TBusy busy_;
  };
  bool Working() const override { return working_; }
  // A note in the status bar's second panel, until the next status refresh.
  void ShowStatusNote(const std::string& text) override;
  // What the undo asks of the window (TUndoWindow).
  HWND MenuWindow() const override { return Handle(); }
  void DoWork(const char* what, const std::function<void(const TProgress&)>& work) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnSize(int width, int height) override;

 private:
  void SetProgramIcon();
  void CreateComponents();
  // The layout (MainLayout.cpp): the controls with their design values, and their places. One
  // table names each control of Panel1 with its design.
  struct TPanelItem;
  static constexpr std::size_t kPanelItemCount = 20;
  static const TPanelItem kPanelItems[kPanelItemCount];
  friend std::vector<TPanelPlace> PanelLayout(const ui::TScaler&, int,
                                              const std::function<int(const std::wstring&)>&);
  void CreateControls();
  void LayoutControls();

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void DropFileTargetDrop(std::vector<std::string> paths);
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
  void ListViewCustomDrawItem(std::size_t row, ui::TRowLook& look);
  void EditBaseChange();
  void EditStartChange();
  void EditOfChange();
  void EditZeroChange();
  void EditOfTChange();
  void EditSeperatorChange();
  void CbCaseClick();
  void cbSpacesClick();

  // Private operations.
  void AddFiles(std::vector<std::string> paths);
  void AddCommandLineFiles();
  // The add both of them make; no status refresh. Each path's text is let go once its row has
  // been read, so a long list is not held beside its rows while they are sorted in (where the
  // list needs the most memory).
  void AddPaths(std::vector<std::string> paths);
  void ComposeAllNames();
  void UpdateStatus();
  void LoadSettings();
  void SaveSettings();
  static constexpr std::size_t kWorkStep = 16;
  // Shows the rows the entry list has now, and the Count it wrote.
  void ShowRows();
  std::string CellText(std::size_t row, TColumn column) const;

  std::vector<std::string> commandLineArgs_;  // until they are added
  TFileList list_;
  ui::TScaler scale_;
  TFontHandle font_;
  TImageListHandle okGlyphs_;
  TImageListHandle cancelGlyphs_;
  ui::TPopupMenu popupMenu1_;
  ui::TPopupMenu popupMenu2_;
  TComPtr<ui::TFileDropTarget> dropFileTarget_;
  TkcRegistry kcReg_;    // the settings' key: LoadSettings and SaveSettings only
  TIconHandle bigIcon_;  // the program's icon in the title bar and the task switcher
  TIconHandle smallIcon_;
  TkcShellImageList kcShellImageList_;
  std::unique_ptr<TkcSystemMenu> kcSystemMenu_;  // made once the window exists
  const TkcMenuItem* about1_ = nullptr;
  std::unique_ptr<TUndoUnit> undoUnit_;  // goes before the system menu that holds its entry
  bool working_ = false;                 // a TWork is under way
  bool destroyed_ = false;
  bool quitting_ = false;  // the loop has been told to end, or the owner object is going

  // Controls, in tab order; their windows are children of the form or of Panel1.
  ui::TListView listView_;
  ui::TStatusBar statusBar_;
  ui::TPanel panel1_;
  ui::TButton okBtn_;
  ui::TButton cancelBtn_;
  ui::TCheckBox cbCase_;
  ui::TCheckBox cbSpaces_;
  ui::TSpinEdit editZero_{0, 10};
  ui::TSpinEdit editOf_{0, 2147483647};
  ui::TSpinEdit editStart_{0, 2147483647};
  ui::TEdit editSeperator_;
  ui::TEdit editOfT_;
  ui::TEdit editBase_;
  ui::TLabel label1_, label2_, label4_, label5_, label6_, label3_;
  ui::TGroupBox groupBox1_, groupBox2_, groupBox3_, groupBox4_;
};

// The application's main window while the program runs.
extern TMainForm* MainForm;

}  // namespace sequora
