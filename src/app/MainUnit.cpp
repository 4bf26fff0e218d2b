// MainUnit: the main window's behaviour: its creation and destruction, and every handler that
// ties a user's action to the entry list.
#include "app/MainUnit.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "app/AboutUnit.h"
#include "app/FileIcons.h"
#include "app/Resource.h"
#include "base/ScopeExit.h"
#include "core/list/ListNames.h"
#include "core/run/RenameRun.h"
#include "core/list/Status.h"
#include "platform/NumberText.h"
#include "settings/StoredSettings.h"
#include "ui/Application.h"
#include "ui/OpenDialog.h"
#include "ui/Placement.h"

namespace sequora {

TMainForm* MainForm = nullptr;

namespace {
constexpr wchar_t kFormClass[] = L"TMainForm";

// The bounds a window keeps for its next run: where it is now, maximised bounds included. A
// minimised window keeps the bounds it has in its normal state, not its icon's place, which no
// later run could show it at.
TFormBounds BoundsToKeep(HWND window) {
  RECT r{};
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (IsIconic(window) && GetWindowPlacement(window, &placement)) {
    // The normal bounds count from the work area's corner; screen pixels count from the
    // monitor's.
    r = placement.rcNormalPosition;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &monitor)) {
      OffsetRect(&r, monitor.rcWork.left - monitor.rcMonitor.left,
                 monitor.rcWork.top - monitor.rcMonitor.top);
    }
  } else {
    GetWindowRect(window, &r);
  }
  return TFormBounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

ui::TCheckState SpacesCheckState(TSpacesState state) {
  switch (state) {
    case TSpacesState::Unchecked: return ui::TCheckState::Unchecked;
    case TSpacesState::Checked: return ui::TCheckState::Checked;
    case TSpacesState::Grayed: break;
  }
  return ui::TCheckState::Grayed;
}

// The settings key open for one load or save, created when missing (a refusal leaves no key
// open, and the reads then find nothing), and closed again however the load or save ends.
class TOpenSettingsKey {
 public:
  explicit TOpenSettingsKey(TkcCustomRegistry& reg) : reg_(reg) {
    reg_.OpenKey(kSettingsKey, true);
  }
  ~TOpenSettingsKey() { reg_.CloseKey(); }
  TOpenSettingsKey(const TOpenSettingsKey&) = delete;
  TOpenSettingsKey& operator=(const TOpenSettingsKey&) = delete;

 private:
  TkcCustomRegistry& reg_;
};

TSpacesState SpacesOf(ui::TCheckState state) {
  switch (state) {
    case ui::TCheckState::Unchecked: return TSpacesState::Unchecked;
    case ui::TCheckState::Checked: return TSpacesState::Checked;
    case ui::TCheckState::Grayed: break;
  }
  return TSpacesState::Grayed;
}

}  // namespace

TMainForm::TMainForm(std::vector<std::string> commandLineArgs)
    : commandLineArgs_(std::move(commandLineArgs)), scale_{ui::DpiOf(nullptr)} {
  popupMenu1_.Add(
      kIdAddItems1, "&Add Item(s)", [this] { AddItems1Click(); }, VK_INSERT);
  popupMenu1_.Add(
      kIdDeleteItem1, "&Delete Item(s)", [this] { DeleteItem1Click(); }, VK_DELETE);
  popupMenu1_.OnPopup = [this] { PopupMenu1Popup(); };
  popupMenu2_.Add(kIdCut1, "Cu&t", [this] { Cut1Click(); });
  popupMenu2_.Add(kIdCopy1, "&Copy", [this] { Copy1Click(); });
  popupMenu2_.Add(kIdPaste1, "&Paste", [this] { Paste1Click(); });

  listView_.OnGetText = [this](std::size_t row, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= kColumnCount) return std::string();
    return CellText(row, static_cast<TColumn>(column));
  };
  listView_.OnGetImage = [this](std::size_t row) {
    return row < list_.Count() ? list_.Row(row).ImageIndex : -1;
  };
  listView_.OnChange = [this] { ListViewChange(); };
  listView_.OnCustomDrawItem = [this](std::size_t row, ui::TRowLook& look) {
    ListViewCustomDrawItem(row, look);
  };
  listView_.OnEditing = [this](std::size_t) { return ListViewEditing(); };
  listView_.SetPopupMenu(&popupMenu1_);
  editBase_.SetPopupMenu(&popupMenu2_);
  okBtn_.OnClick = [this] { OkBtnClick(); };
  cancelBtn_.OnClick = [this] { CancelBtnClick(); };
  cbCase_.OnClick = [this] { CbCaseClick(); };
  cbSpaces_.OnClick = [this] { cbSpacesClick(); };
  editBase_.OnChange = [this] { EditBaseChange(); };
  editStart_.OnChange = [this] { EditStartChange(); };
  editOf_.OnChange = [this] { EditOfChange(); };
  editZero_.OnChange = [this] { EditZeroChange(); };
  editOfT_.OnChange = [this] { EditOfTChange(); };
  editSeperator_.OnChange = [this] { EditSeperatorChange(); };
  kcReg_.SetRootKey(THKEY::HKeyCurrentUser);
  kcReg_.SetLazyWrite(true);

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
  SetProgramIcon();
  CreateComponents();

  // The core composes from what the fields show: their design values, read once here.
  EditBaseChange();
  EditStartChange();
  EditOfChange();
  EditZeroChange();
  EditOfTChange();
  EditSeperatorChange();
  CbCaseClick();
  cbSpaces_.SetState(ui::TCheckState::Checked);
  ui::Guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
  // The window goes while this object is whole, so the destruction sequence can still run.
  quitting_ = true;
  DestroyHandle();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::SetProgramIcon() {
  const auto load = [](int metric) {
    const int size = GetSystemMetrics(metric);
    return TIconHandle(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, 0)));
  };
  bigIcon_ = load(SM_CXICON);
  smallIcon_ = load(SM_CXSMICON);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

// The window's components once its controls exist: the row pictures replace the shell's list
// (the same icons on every machine), and the system menu ends with a separator and About, then
// a separator and the undo's entry.
void TMainForm::CreateComponents() {
  kcShellImageList_.OnChange = [this] {
    if (listView_.Handle()) listView_.SetSmallImages(kcShellImageList_.Handle());
  };
  kcShellImageList_.ReadStoredImages(CreateFileIcons(scale_(16)));

  kcSystemMenu_ = std::make_unique<TkcSystemMenu>(Handle(), ui::Application().Handle());
  kcSystemMenu_->Items.Add("-");  // N1
  about1_ = &kcSystemMenu_->Items.Add("&About...", [this] { About1Click(); });
  undoUnit_ = std::make_unique<TUndoUnit>(*this, *kcSystemMenu_);
  kcSystemMenu_->Loaded();
}

void TMainForm::Show(int showCommand) {
  ShowWindow(Handle(), showCommand);
  UpdateWindow(Handle());
}

LRESULT TMainForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: CreateControls(); return 0;
    case WM_CLOSE:
      // The main window closing ends the program; the window itself goes when the loop has ended.
      ShowWindow(Handle(), SW_HIDE);
      quitting_ = true;
      ui::Application().Terminate();
      return 0;
    case WM_DESTROY:
      if (!destroyed_) {
        destroyed_ = true;
        ui::Guarded([this] { FormDestroy(); });
      }
      // Destroyed from outside (not closed, not by its owner object): the program ends all the
      // same.
      if (!quitting_) {
        quitting_ = true;
        ui::Application().Terminate();
      }
      return 0;
    default: return TForm::HandleMessage(msg, wParam, lParam);
  }
}

void TMainForm::OnSize(int, int) { LayoutControls(); }

std::string TMainForm::CellText(std::size_t row, TColumn column) const {
  if (row >= list_.Count()) return {};
  const TFileRow& entry = list_.Row(row);
  switch (column) {
    case TColumn::OldName: return entry.OldName;
    case TColumn::NewName: return ComposeNewName(list_, row);
    case TColumn::Folder: return entry.Folder;
    case TColumn::Size: return entry.SizeText();
    case TColumn::Time: return entry.TimeText();
    case TColumn::Attributes: return entry.AttributeText;
  }
  return {};
}

// ---- Event handlers ----

void TMainForm::FormCreate() {
  if (auto target = ui::TFileDropTarget::Create(
          listView_.Handle(),
          [this](std::vector<std::string> paths) { DropFileTargetDrop(std::move(paths)); })) {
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

void TMainForm::DropFileTargetDrop(std::vector<std::string> paths) {
  // A drop that arrives while the window works on its rows waits for nobody: it is not taken.
  if (!working_) AddFiles(std::move(paths));
}

void TMainForm::AddItems1Click() {
  if (auto paths = ui::RunOpenDialog(Handle())) AddFiles(std::move(*paths));
}

// The keyboard keeps its place: the row that took the first deleted row's place (the last row
// when none did) is selected and focused, so a second Del goes on from there.
void TMainForm::DeleteItem1Click() {
  const std::vector<std::size_t> selected = listView_.SelectedRows();
  list_.Delete(selected);
  listView_.SetRowCount(list_.Count());
  if (!selected.empty() && list_.Count() > 0)
    listView_.SelectOnly(std::min(selected.front(), list_.Count() - 1));
  ComposeAllNames();
  UpdateStatus();
}

void TMainForm::PopupMenu1Popup() {
  popupMenu1_.Enable(kIdDeleteItem1, listView_.FirstSelected().has_value());
}

void TMainForm::Cut1Click() { SendMessageW(editBase_.Handle(), WM_CUT, 0, 0); }
void TMainForm::Copy1Click() { SendMessageW(editBase_.Handle(), WM_COPY, 0, 0); }
void TMainForm::Paste1Click() { SendMessageW(editBase_.Handle(), WM_PASTE, 0, 0); }

void TMainForm::CancelBtnClick() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TMainForm::OkBtnClick() {
  if (working_) return;
  // The run is recorded before its first rename; without its record nothing is renamed (the
  // core says so in its error).
  TRunOptions options;
  options.Record = true;
  options.Wait.Wait = false;  // see AskToTryAgain
  std::optional<TRunOutcomes> outcomes;
  while (!outcomes) {
    try {
      DoWork("Renaming", [&](const TProgress& progress) {
        options.Progress = progress;
        outcomes = RunRenames(list_, ComposeNames(list_), options);
      });
    } catch (const TRunsBusy& busy) {
      if (!AskToTryAgain(busy, "rename the files")) return;
    }
  }
  list_.KeepFailedRows(*outcomes);
  listView_.SetRowCount(list_.Count());
  UpdateStatus();
  undoUnit_->UpdateEntry();
  // The renames stand; an undo finds the files by looking, as after a crash.
  if (!outcomes->RecordEndError().empty())
    throw Exception("The run's record could not be finished: " + outcomes->RecordEndError());
}

// Asked for again while it shows (the taskbar button's menu stays open to the user), the box
// that is open comes forward; the program's other windows stay disabled until it closes.
void TMainForm::About1Click() {
  if (!AboutBox) return;
  if (AboutBox->Modal()) {
    AboutBox->BringForward();
    return;
  }
  AboutBox->ShowModal();
}

bool TMainForm::ListViewEditing() { return false; }

void TMainForm::ListViewChange() { UpdateStatus(); }

void TMainForm::ListViewCustomDrawItem(std::size_t row, ui::TRowLook& look) {
  if (RowHighlighted(list_, row)) {
    look.TextColor = RGB(255, 0, 0);
    look.Bold = true;
  }
}

void TMainForm::EditBaseChange() {
  list_.Options.BaseName = editBase_.Text();
  ComposeAllNames();
}
void TMainForm::EditStartChange() {
  list_.Options.StartAt = editStart_.Text();
  ComposeAllNames();
}
void TMainForm::EditOfChange() {
  list_.Options.Count = editOf_.Text();
  ComposeAllNames();
}
void TMainForm::EditZeroChange() {
  list_.Options.ZeroPad = editZero_.Text();
  ComposeAllNames();
}
void TMainForm::EditOfTChange() {
  list_.Options.OfText = editOfT_.Text();
  ComposeAllNames();
}
void TMainForm::EditSeperatorChange() {
  list_.Options.Separator = editSeperator_.Text();
  ComposeAllNames();
}
void TMainForm::CbCaseClick() {
  list_.Options.LowerCaseExt = cbCase_.State() == ui::TCheckState::Checked;
  ComposeAllNames();
}
void TMainForm::cbSpacesClick() {
  list_.Options.Spaces = SpacesOf(cbSpaces_.State());
  ComposeAllNames();
}

// ---- Private operations ----

void TMainForm::AddFiles(std::vector<std::string> paths) {
  AddPaths(std::move(paths));
  UpdateStatus();
}

// Without arguments no row is added, so Count keeps what the settings gave it.
void TMainForm::AddCommandLineFiles() {
  if (!commandLineArgs_.empty()) AddPaths(std::exchange(commandLineArgs_, {}));
}

void TMainForm::AddPaths(std::vector<std::string> paths) {
  if (working_) return;
  // Whatever part of the batch made it into the list is shown, even when the add failed; the
  // work has ended by then.
  const TScopeExit showRows([this] { ShowRows(); });
  TWork work(*this);
  try {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (i % kWorkStep == 0) work.Show("Adding", i, paths.size());
      list_.AddToBatch(paths[i]);
      std::string().swap(paths[i]);
    }
  } catch (...) {
    // The rows read before the failure join the list too (sorted in, counted), as they would
    // have with the rest.
    list_.EndBatch();
    throw;
  }
  std::vector<std::string>().swap(paths);
  list_.EndBatch();
}

TMainForm::TWork::TWork(TMainForm& form) : form_(form), busy_(form.Handle()) {
  form_.working_ = true;
}

TMainForm::TWork::~TWork() { form_.working_ = false; }

void TMainForm::TWork::Show(const char* what, std::size_t done, std::size_t total) {
  if (busy_.TimeToShow()) {
    form_.statusBar_.SetPanelText(1, std::string(what) + " " + platform::GroupedNumber(done) +
                                         " of " + platform::GroupedNumber(total) + "...");
  }
  // A window still being made (the program's arguments) has nothing to paint yet.
  if (IsWindowVisible(form_.Handle())) busy_.Pump();
}

void TMainForm::ShowStatusNote(const std::string& text) { statusBar_.SetPanelText(1, text); }

void TMainForm::DoWork(const char* what, const std::function<void(const TProgress&)>& work) {
  TWork shown(*this);
  work([&](std::size_t done, std::size_t total) { shown.Show(what, done, total); });
}

void TMainForm::ShowRows() {
  editOf_.SetText(list_.Options.Count);
  listView_.SetRowCount(list_.Count());
}

// Names are composed when a row is shown, so recomposing is repainting.
void TMainForm::ComposeAllNames() {
  if (listView_.Handle()) listView_.Repaint();
}

void TMainForm::UpdateStatus() {
  const TStatusView view = ComputeStatus(list_, listView_.FirstSelected());
  okBtn_.SetEnabled(view.OkEnabled);
  statusBar_.SetPanelText(0, view.Panel0);
  statusBar_.SetPanelText(1, view.Panel1);
}

// A stored value that is missing or bad leaves its field at the first-run value (the place,
// size and column widths at their design values) and never stops the start. Column widths kept
// at another dpi come back as wide to the eye as they were left. Every field set
// here runs its change handler, so the core composes from what the fields show.
void TMainForm::LoadSettings() {
  const TStoredSettings stored = [this] {
    const TOpenSettingsKey key(kcReg_);
    return ReadStoredSettings(kcReg_, listView_.ColumnCount());
  }();

  if (stored.Bounds) {
    const TFormBounds& kept = *stored.Bounds;
    const ui::TWindowBounds place = ui::PlaceOnScreen(
        {kept.Left, kept.Top, kept.Width, kept.Height},
        SIZE{scale_(kDesignWidth), scale_(kDesignHeight)}, ui::MonitorWorkAreas());
    SetWindowPos(Handle(), nullptr, place.Left, place.Top, place.Width, place.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (std::size_t n = 0; n < stored.ColumnWidths.size(); ++n) {
    if (!stored.ColumnWidths[n]) continue;
    listView_.SetColumnWidth(static_cast<int>(n),
                             ColumnWidthAt(*stored.ColumnWidths[n], stored.ColumnDpi, scale_.Dpi));
  }
  const TNamingOptions& naming = stored.Naming;
  editStart_.SetText(naming.StartAt);
  editOf_.SetText(naming.Count);
  editZero_.SetText(naming.ZeroPad);
  editBase_.SetText(naming.BaseName);
  editOfT_.SetText(naming.OfText);
  editSeperator_.SetText(naming.Separator);
  cbCase_.SetState(naming.LowerCaseExt ? ui::TCheckState::Checked : ui::TCheckState::Unchecked);
  cbSpaces_.SetState(SpacesCheckState(naming.Spaces));
}

// What the window and its fields hold at this moment; a value the system refuses ends the save
// there with the registry's message.
void TMainForm::SaveSettings() {
  std::vector<int> widths;
  for (int n = 0; n < listView_.ColumnCount(); ++n) widths.push_back(listView_.ColumnWidth(n));
  TNamingOptions naming;
  naming.StartAt = editStart_.Text();
  naming.Count = editOf_.Text();
  naming.ZeroPad = editZero_.Text();
  naming.BaseName = editBase_.Text();
  naming.OfText = editOfT_.Text();
  naming.Separator = editSeperator_.Text();
  naming.LowerCaseExt = cbCase_.State() == ui::TCheckState::Checked;
  naming.Spaces = SpacesOf(cbSpaces_.State());

  const TOpenSettingsKey key(kcReg_);
  WriteStoredSettings(kcReg_, BoundsToKeep(Handle()), widths, scale_.Dpi, naming);
}

}  // namespace sequora
