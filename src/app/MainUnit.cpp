// MainUnit: the main window, TMainForm, which shows the entry list and the naming fields.
#include "app/MainUnit.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <string_view>

#include "app/Glyphs.h"
#include "core/RenameRun.h"
#include "core/Status.h"
#include "platform/win32/Utf16.h"
#include "ui/Application.h"
#include "ui/OpenDialog.h"

namespace sequora {

TMainForm* MainForm = nullptr;

namespace {

constexpr wchar_t kFormClass[] = L"TMainForm";
constexpr wchar_t kFontFace[] = L"MS Sans Serif";
constexpr int kFontHeight = -11;
constexpr int kDesignLeft = 43, kDesignTop = 30, kDesignWidth = 550, kDesignHeight = 408;
constexpr int kPanelWidth = 220;
constexpr int kButtonsFromBottom = 358 - 323;  // OK and Cancel keep their distance to the bottom
constexpr int kStatusPanel0Width = 150;
constexpr WORD kStaticId = 0xFFFF;

struct TColumn {
  const wchar_t* Caption;
  int Width;
};
constexpr TColumn kColumns[] = {{L"Old Name", 100}, {L"New Name", 100}, {L"Folder", 100},
                                {L"Size", 50},      {L"Time", 50},      {L"Attributes", 50}};

// Runs a step outside any window procedure with the same rule as inside one: an error ends the
// step and goes to the error box.
template <typename F>
void Guarded(F&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ui::Application().ShowException(error);
  } catch (...) {
    ui::Application().ShowError("Unknown error");
  }
}

// Keeps the Z order equal to the creation order, which is the tab order.
HWND Append(HWND control) {
  SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return control;
}

}  // namespace

TMainForm::TMainForm(std::vector<std::string> commandLineArgs)
    : commandLineArgs_(std::move(commandLineArgs)), scale_{ui::DpiOf(nullptr)} {
  popupMenu1_.Add(kIdAddItems1, "&Add Item(s)\tIns");
  popupMenu1_.Add(kIdDeleteItem1, "&Delete Item(s)\tDel");
  popupMenu2_.Add(kIdCut1, "Cu&t");
  popupMenu2_.Add(kIdCopy1, "&Copy");
  popupMenu2_.Add(kIdPaste1, "&Paste");

  TCreateParams params;
  params.ClassName = kFormClass;
  params.Caption = L"Sequora";
  params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  params.Place = ui::Place(scale_(kDesignLeft), scale_(kDesignTop), scale_(kDesignWidth),
                           scale_(kDesignHeight));
  params.Background = GetSysColorBrush(COLOR_BTNFACE);
  CreateHandle(params);
  ui::Application().SetMainWindow(Handle());
  Guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
  // The window goes while this object is whole, so the destruction sequence can still run.
  quitting_ = true;
  DestroyHandle();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::Show(int showCommand) {
  ShowWindow(Handle(), showCommand);
  UpdateWindow(Handle());
}

void TMainForm::CreateControls() {
  HWND form = Handle();
  scale_ = ui::TScaler{ui::DpiOf(form)};
  font_ = ui::CreateUiFont(kFontFace, kFontHeight, scale_);
  boldFont_ = ui::CreateUiFont(kFontFace, kFontHeight, scale_, FW_BOLD);
  HFONT font = font_.Get();

  listView_ = Append(ui::CreateChild(
      WC_LISTVIEWW, L"",
      WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA, WS_EX_CLIENTEDGE,
      form, kIdListView, ui::Place(0, 0, scale_(322), scale_(358)), font));
  ListView_SetExtendedListViewStyle(listView_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = scale_(kColumns[i].Width);
    column.pszText = const_cast<wchar_t*>(kColumns[i].Caption);
    column.iSubItem = i;
    ListView_InsertColumn(listView_, i, &column);
  }

  panel1_.Create(form, ui::Place(scale_(322), 0, scale_(kPanelWidth), scale_(358)));
  Append(panel1_.Handle());
  HWND panel = panel1_.Handle();

  statusBar_ = Append(ui::CreateChild(STATUSCLASSNAMEW, L"", WS_VISIBLE | SBARS_SIZEGRIP, 0, form,
                                      kIdStatusBar, RECT{}, nullptr));

  // Panel1's children in tab order; the group boxes last, behind the fields they frame.
  // Labels and check boxes grow to their text where the screen's font is wider than the
  // design's, so no caption is cut off.
  ui::TWindowDc measuring(form);
  HDC dc = measuring.Get();
  HGDIOBJ oldFont = SelectObject(dc, font);
  auto fitted = [&](const wchar_t* text, RECT design, int extra) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    int needed = MulDiv(extent.cx + extra, 96, scale_.Dpi);
    if (design.right - design.left < needed) design.right = design.left + needed;
    return design;
  };
  auto add = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int id,
                 RECT design) {
    if (cls == std::wstring_view(WC_STATICW)) design = fitted(text, design, 1);
    if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (style & BS_TYPEMASK) == BS_AUTO3STATE)
      design = fitted(text, design, GetSystemMetrics(SM_CXMENUCHECK) + scale_(6));
    HWND hwnd = Append(ui::CreateChild(cls, text, WS_VISIBLE | style, exStyle, panel, id,
                                       RECT{}, font));
    panelChildren_.push_back({hwnd, design});
    return hwnd;
  };
  okBtn_ = add(WC_BUTTONW, L"OK", WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON, 0, kIdOkBtn,
               ui::Place(10, 323, 100, 29));
  cancelBtn_ = add(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, kIdCancelBtn,
                   ui::Place(114, 323, 100, 29));
  // GroupBox1 at 8, 248.
  cbCase_ = add(WC_BUTTONW, L"Covert extentions lower case", WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                kIdCbCase, ui::Place(8 + 8, 248 + 16, 169, 17));
  cbSpaces_ = add(WC_BUTTONW, L"Allow spaces", WS_TABSTOP | BS_AUTO3STATE, 0, kIdCbSpaces,
                  ui::Place(8 + 8, 248 + 40, 97, 17));
  Button_SetCheck(cbSpaces_, BST_CHECKED);
  // GroupBox2 at 8, 68: Zero pad, Count, Start at (tab order runs bottom to top).
  struct TSpinPlace {
    ui::TSpinEdit* Spin;
    int Id;
    int Top;
    const char* Text;
  };
  for (const TSpinPlace& spin : {TSpinPlace{&editZero_, kIdEditZero, 80, "1"},
                                 TSpinPlace{&editOf_, kIdEditOf, 48, "0"},
                                 TSpinPlace{&editStart_, kIdEditStart, 16, "0"}}) {
    RECT design = ui::Place(8 + 61, 68 + spin.Top, 140, 22);
    spin.Spin->Create(panel, spin.Id, RECT{}, font, spin.Text);
    Append(spin.Spin->Edit());
    Append(spin.Spin->UpDown());
    panelChildren_.push_back({spin.Spin->Edit(), design});
  }
  // GroupBox3 at 8, 184: Seperator Text, then Of Text.
  editSeperator_ = add(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                       kIdEditSeperator, ui::Place(8 + 112, 184 + 28, 89, 21));
  editOfT_ = add(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kIdEditOfT,
                 ui::Place(8 + 8, 184 + 28, 89, 21));
  // GroupBox4 at 8, 8.
  editBase_ = add(WC_EDITW, L"EditBase", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                  kIdEditBase, ui::Place(8 + 8, 8 + 28, 193, 21));
  ui::Subclass(editBase_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
    if (msg != WM_CONTEXTMENU) return false;
    // Our own three items instead of the edit's standard menu.
    OnContextMenu(editBase_, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    result = 0;
    return true;
  });

  add(WC_STATICW, L"Start at:", SS_LEFT | SS_NOPREFIX, 0, kStaticId, ui::Place(8 + 8, 68 + 20, 37, 13));
  add(WC_STATICW, L"Count:", SS_LEFT | SS_NOPREFIX, 0, kStaticId, ui::Place(8 + 8, 68 + 52, 31, 13));
  add(WC_STATICW, L"Zero pad:", SS_LEFT | SS_NOPREFIX, 0, kStaticId, ui::Place(8 + 8, 68 + 84, 46, 13));
  add(WC_STATICW, L"Of Text:", SS_LEFT | SS_NOPREFIX, 0, kStaticId, ui::Place(8 + 8, 184 + 12, 38, 13));
  add(WC_STATICW, L"Seperator Text:", SS_LEFT | SS_NOPREFIX, 0, kStaticId,
      ui::Place(8 + 112, 184 + 12, 73, 13));
  add(WC_STATICW, L"Base name:", SS_LEFT | SS_NOPREFIX, 0, kStaticId, ui::Place(8 + 8, 8 + 12, 56, 13));

  // Group boxes clip the fields above them, so painting a frame never covers a field.
  // The lowest group is as wide as the others, so their right edges line up.
  for (RECT design : {ui::Place(8, 248, 209, 65), ui::Place(8, 68, 209, 113),
                      ui::Place(8, 184, 209, 57), ui::Place(8, 8, 209, 57)}) {
    add(WC_BUTTONW, L"", BS_GROUPBOX | WS_CLIPSIBLINGS, 0, kStaticId, design);
  }

  SelectObject(dc, oldFont);

  okGlyphs_ = CreateButtonGlyphs(TGlyph::Check, scale_);
  cancelGlyphs_ = CreateButtonGlyphs(TGlyph::Cross, scale_);
  for (auto [button, glyphs] : {std::pair{okBtn_, okGlyphs_.Get()}, std::pair{cancelBtn_, cancelGlyphs_.Get()}}) {
    BUTTON_IMAGELIST images{glyphs, RECT{scale_(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    if (glyphs) SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }
  LayoutControls();

  // The core's options start from the fields' design values.
  EditBaseChange();
  EditStartChange();
  EditOfChange();
  EditZeroChange();
  EditOfTChange();
  EditSeperatorChange();
  CbCaseClick();
  cbSpacesClick();
}

void TMainForm::LayoutControls() {
  HWND form = Handle();
  if (!statusBar_) return;
  RECT client{};
  GetClientRect(form, &client);
  SendMessageW(statusBar_, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(statusBar_, &status);
  int statusHeight = status.bottom - status.top;
  int parts[] = {scale_(kStatusPanel0Width), -1};
  SendMessageW(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

  int panelWidth = scale_(kPanelWidth);
  int height = std::max(0, static_cast<int>(client.bottom) - statusHeight);
  int listWidth = std::max(0, static_cast<int>(client.right) - panelWidth);
  MoveWindow(listView_, 0, 0, listWidth, height, TRUE);
  MoveWindow(panel1_.Handle(), listWidth, 0, panelWidth, height, TRUE);

  for (const TPlacedChild& child : panelChildren_) {
    RECT r = child.Design;
    int top = scale_(r.top);
    if (child.Handle == okBtn_ || child.Handle == cancelBtn_)
      top = height - scale_(kButtonsFromBottom);
    MoveWindow(child.Handle, scale_(r.left), top, scale_(r.right - r.left),
               scale_(r.bottom - r.top), TRUE);
  }
  // The up-downs follow their fields.
  for (ui::TSpinEdit* spin : {&editZero_, &editOf_, &editStart_})
    SendMessageW(spin->UpDown(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(spin->Edit()), 0);
}

LRESULT TMainForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_SIZE:
      LayoutControls();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{scale_(kDesignWidth), scale_(kDesignHeight)};
      return 0;
    }
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CLOSE:
      // The main window closing ends the program; the window itself goes when the loop has ended.
      ShowWindow(Handle(), SW_HIDE);
      quitting_ = true;
      ui::Application().Terminate();
      return 0;
    case WM_DESTROY:
      if (!destroyed_) {
        destroyed_ = true;
        Guarded([this] { FormDestroy(); });
      }
      // Destroyed from outside (not closed, not by its owner object): the program ends all the same.
      if (!quitting_) {
        quitting_ = true;
        ui::Application().Terminate();
      }
      return 0;
    default:
      return DefaultMessage(msg, wParam, lParam);
  }
}

LRESULT TMainForm::OnCommand(int id, int code, HWND control) {
  if (control == nullptr && code == 0) {
    // Menu commands (code 0) and the dialog keys' commands (no control) land here.
    switch (id) {
      case IDOK: OnDefaultKey(); return 0;
      case IDCANCEL: return 0;  // Esc: the window has no cancel button
      default: break;
    }
  }
  switch (id) {
    case kIdOkBtn:
      if (code == BN_CLICKED && control == okBtn_) OkBtnClick();
      return 0;
    case kIdCancelBtn:
      if (code == BN_CLICKED) CancelBtnClick();
      return 0;
    case kIdCbCase:
      if (code == BN_CLICKED) CbCaseClick();
      return 0;
    case kIdCbSpaces:
      if (code == BN_CLICKED) cbSpacesClick();
      return 0;
    case kIdEditBase:
      if (code == EN_CHANGE) EditBaseChange();
      return 0;
    case kIdEditStart:
      if (code == EN_CHANGE) EditStartChange();
      return 0;
    case kIdEditOf:
      if (code == EN_CHANGE) EditOfChange();
      return 0;
    case kIdEditZero:
      if (code == EN_CHANGE) EditZeroChange();
      return 0;
    case kIdEditOfT:
      if (code == EN_CHANGE) EditOfTChange();
      return 0;
    case kIdEditSeperator:
      if (code == EN_CHANGE) EditSeperatorChange();
      return 0;
    case kIdAddItems1: AddItems1Click(); return 0;
    case kIdDeleteItem1: DeleteItem1Click(); return 0;
    case kIdCut1: Cut1Click(); return 0;
    case kIdCopy1: Copy1Click(); return 0;
    case kIdPaste1: Paste1Click(); return 0;
    default: return 0;
  }
}

// Enter outside a push button presses OK when it is enabled; on a push button it presses that
// button.
void TMainForm::OnDefaultKey() {
  HWND focus = GetFocus();
  if (focus == cancelBtn_) {
    CancelBtnClick();
    return;
  }
  if (IsWindowEnabled(okBtn_)) OkBtnClick();
}

LRESULT TMainForm::OnNotify(NMHDR& header) {
  if (header.hwndFrom == listView_) return OnListNotify(header);
  LRESULT result = 0;
  for (ui::TSpinEdit* spin : {&editZero_, &editOf_, &editStart_}) {
    if (spin->HandleNotify(header, result)) return result;
  }
  return 0;
}

LRESULT TMainForm::OnListNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW:
      GetDisplayText(reinterpret_cast<NMLVDISPINFOW&>(header));
      return 0;
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
      ListViewChange();
      return 0;
    case NM_CUSTOMDRAW:
      return ListViewCustomDrawItem(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    case LVN_BEGINLABELEDITW:
      return ListViewEditing() ? FALSE : TRUE;
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<NMLVKEYDOWN&>(header);
      bool modifiers = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 ||
                       GetKeyState(VK_MENU) < 0;
      if (modifiers || (key.wVKey != VK_INSERT && key.wVKey != VK_DELETE)) return 0;
      // The shortcut acts as the menu's item would: the menu is brought up to date first.
      PopupMenu1Popup();
      UINT command = key.wVKey == VK_INSERT ? kIdAddItems1 : kIdDeleteItem1;
      if (!popupMenu1_.Enabled(command)) return 0;
      if (command == kIdAddItems1) AddItems1Click();
      else DeleteItem1Click();
      return 0;
    }
    default:
      return 0;
  }
}

void TMainForm::OnContextMenu(HWND source, POINT screenPoint) {
  const ui::TPopupMenu* menu = nullptr;
  if (source == listView_) {
    PopupMenu1Popup();
    menu = &popupMenu1_;
  } else if (source == editBase_) {
    SetFocus(editBase_);
    menu = &popupMenu2_;
  }
  if (!menu) return;
  if (screenPoint.x == -1 && screenPoint.y == -1) {
    // From the keyboard: at the control's top left corner.
    RECT r{};
    GetWindowRect(source, &r);
    screenPoint = POINT{r.left + scale_(8), r.top + scale_(8)};
  }
  if (UINT command = menu->Track(Handle(), screenPoint)) {
    if (menu->Enabled(command)) OnCommand(static_cast<int>(command), 0, nullptr);
  }
}

void TMainForm::GetDisplayText(NMLVDISPINFOW& info) {
  LVITEMW& item = info.item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= list_.Count()) return;
  auto index = static_cast<std::size_t>(item.iItem);
  const TFileRow& row = list_.Row(index);
  std::string text;
  switch (item.iSubItem) {
    case 0: text = row.OldName; break;
    case 1: text = list_.ComposeNewName(index); break;
    case 2: text = row.Folder; break;
    case 3: text = row.SizeText(); break;
    case 4: text = row.TimeText(); break;
    case 5: text = row.AttributeText; break;
    default: break;
  }
  displayText_ = Widen(text);
  lstrcpynW(item.pszText, displayText_.c_str(), item.cchTextMax);
}

// ---- Event handlers ----

void TMainForm::FormCreate() {
  if (auto target = ui::TFileDropTarget::Create(
          listView_, [this](const std::vector<std::string>& paths) { DropFileTargetDrop(paths); })) {
    // A refusal leaves a window that takes no drops; start-up goes on without a word.
    if (target->Register()) dropFileTarget_ = std::move(target);
  }
  LoadSettings();
  AddCommandLineFiles();
  UpdateStatus();
}

void TMainForm::FormDestroy() {
  if (dropFileTarget_) dropFileTarget_->Revoke();
  SaveSettings();
}

void TMainForm::DropFileTargetDrop(const std::vector<std::string>& paths) { AddFiles(paths); }

void TMainForm::AddItems1Click() {
  if (auto paths = ui::RunOpenDialog(Handle())) AddFiles(*paths);
}

void TMainForm::DeleteItem1Click() {
  list_.Delete(SelectedRows());
  SyncRowCount();
  ComposeAllNames();
  UpdateStatus();
}

void TMainForm::PopupMenu1Popup() {
  popupMenu1_.Enable(kIdDeleteItem1, FirstSelected().has_value());
}

void TMainForm::Cut1Click() { SendMessageW(editBase_, WM_CUT, 0, 0); }
void TMainForm::Copy1Click() { SendMessageW(editBase_, WM_COPY, 0, 0); }
void TMainForm::Paste1Click() { SendMessageW(editBase_, WM_PASTE, 0, 0); }

void TMainForm::CancelBtnClick() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TMainForm::OkBtnClick() {
  list_.KeepFailedRows(RunRenames(list_));
  SyncRowCount();
  UpdateStatus();
}

// The About box comes with a later change; until then the command does nothing.
void TMainForm::About1Click() {}

bool TMainForm::ListViewEditing() { return false; }

void TMainForm::ListViewChange() { UpdateStatus(); }

LRESULT TMainForm::ListViewCustomDrawItem(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // Every row starts from the list's own font, so a bold row never passes its font on.
      auto index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      bool highlighted = index < list_.Count() && RowHighlighted(list_, index);
      if (highlighted) draw.clrText = RGB(255, 0, 0);
      SelectObject(draw.nmcd.hdc, highlighted ? boldFont_.Get() : font_.Get());
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void TMainForm::EditBaseChange() {
  list_.Options.BaseName = ui::GetText(editBase_);
  ComposeAllNames();
}
void TMainForm::EditStartChange() {
  list_.Options.StartAt = ui::GetText(EditStart());
  ComposeAllNames();
}
void TMainForm::EditOfChange() {
  list_.Options.Count = ui::GetText(EditOf());
  ComposeAllNames();
}
void TMainForm::EditZeroChange() {
  list_.Options.ZeroPad = ui::GetText(EditZero());
  ComposeAllNames();
}
void TMainForm::EditOfTChange() {
  list_.Options.OfText = ui::GetText(editOfT_);
  ComposeAllNames();
}
void TMainForm::EditSeperatorChange() {
  list_.Options.Separator = ui::GetText(editSeperator_);
  ComposeAllNames();
}
void TMainForm::CbCaseClick() {
  list_.Options.LowerCaseExt = Button_GetCheck(cbCase_) == BST_CHECKED;
  ComposeAllNames();
}
void TMainForm::cbSpacesClick() {
  switch (Button_GetCheck(cbSpaces_)) {
    case BST_CHECKED: list_.Options.Spaces = TSpacesState::Checked; break;
    case BST_INDETERMINATE: list_.Options.Spaces = TSpacesState::Grayed; break;
    default: list_.Options.Spaces = TSpacesState::Unchecked; break;
  }
  ComposeAllNames();
}

// ---- Private operations ----

void TMainForm::AddFiles(const std::vector<std::string>& paths) {
  // Whatever part of the batch made it into the list is shown, even when the add failed.
  try {
    list_.AddFiles(paths);
  } catch (...) {
    SyncRowCount();
    throw;
  }
  ui::SetText(EditOf(), list_.Options.Count);
  SyncRowCount();
  UpdateStatus();
}

void TMainForm::AddCommandLineFiles() {
  try {
    list_.AddFiles(commandLineArgs_);
  } catch (...) {
    SyncRowCount();
    throw;
  }
  ui::SetText(EditOf(), list_.Options.Count);
  SyncRowCount();
}

// Names are composed when a row is shown, so recomposing is repainting.
void TMainForm::ComposeAllNames() {
  if (listView_) InvalidateRect(listView_, nullptr, FALSE);
}

void TMainForm::UpdateStatus() {
  TStatusView view = ComputeStatus(list_, FirstSelected());
  EnableWindow(okBtn_, view.OkEnabled);
  SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(view.Panel0).c_str()));
  SendMessageW(statusBar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(Widen(view.Panel1).c_str()));
}

// Settings are kept by a later change; until then the window opens with its design values.
void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}

void TMainForm::SyncRowCount() {
  if (!listView_) return;
  // Selection and focus are kept by index, and indexes move when rows come and go.
  ListView_SetItemState(listView_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemCountEx(listView_, static_cast<int>(list_.Count()), 0);
  InvalidateRect(listView_, nullptr, FALSE);
}

std::optional<std::size_t> TMainForm::FirstSelected() const {
  int index = ListView_GetNextItem(listView_, -1, LVNI_SELECTED);
  if (index < 0 || static_cast<std::size_t>(index) >= list_.Count()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::vector<std::size_t> TMainForm::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (int index = ListView_GetNextItem(listView_, -1, LVNI_SELECTED); index >= 0;
       index = ListView_GetNextItem(listView_, index, LVNI_SELECTED)) {
    if (static_cast<std::size_t>(index) < list_.Count()) rows.push_back(static_cast<std::size_t>(index));
  }
  return rows;
}

}  // namespace sequora
