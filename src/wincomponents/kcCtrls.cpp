// kcCtrls: TkcSystemMenu, which puts its menu items into the window menus of its owner form and
// of the application window, and runs an item's click when the user chooses its entry there.
#include "wincomponents/kcCtrls.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "ui/Application.h"

namespace sequora {

namespace {

// ---- Command identifiers ----

constexpr UINT kCommandStep = 16;
constexpr UINT kFirstSystemCommand = 0xF000;
constexpr std::size_t kCommandSlots = kFirstSystemCommand / kCommandStep - 1;  // 16 .. 0xEFF0

std::bitset<kCommandSlots>& UsedCommands() {
  static std::bitset<kCommandSlots> used;
  return used;
}

UINT AcquireCommand() {
  auto& used = UsedCommands();
  for (std::size_t slot = 0; slot < used.size(); ++slot) {
    if (used[slot]) continue;
    used[slot] = true;
    return static_cast<UINT>((slot + 1) * kCommandStep);
  }
  throw Exception("No command identifier left for a menu item");
}

void ReleaseCommand(UINT command) { UsedCommands()[command / kCommandStep - 1] = false; }

// ---- Shortcut texts ----

std::string KeyText(UINT key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) {
    std::string name = "F";
    name += std::to_string(key - VK_F1 + 1);
    return name;
  }
  switch (key) {
    case VK_BACK: return "BkSp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    default: break;
  }
  // Any other key by the name the keyboard layout gives it.
  wchar_t name[64] = {};
  const LONG scan = static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  return GetKeyNameTextW(scan, name, 64) > 0 ? Narrow(name) : std::string();
}

// ---- Standard entries ----

// Up to two positions of one menu, highest first; -1 for none.
using TPositions = std::array<int, 2>;
constexpr TPositions kNone{-1, -1};

// The positions a switch removes in the form window's menu and in the application window's menu,
// for each layout ([0] the new one, [1] the old one).
struct TRemoval {
  bool TkcSystemMenu::*Switch;
  std::array<TPositions, 2> Form;
  std::array<TPositions, 2> App;
};

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  const UINT key = shortCut & 0xFF;
  if (key == 0) return {};
  const std::string name = KeyText(key);
  if (name.empty()) return {};
  std::string text;
  if (shortCut & kScShift) text += "Shift+";
  if (shortCut & kScCtrl) text += "Ctrl+";
  if (shortCut & kScAlt) text += "Alt+";
  return text + name;
}

TkcMenuLayout SystemMenuLayout() {
  // The major version in the low byte; GetVersion answers 6 or more on every system the program
  // runs on, so the old layout is met only by the tests that build it.
  static const TkcMenuLayout layout =
      LOBYTE(LOWORD(GetVersion())) > 3 ? TkcMenuLayout::NewStyle : TkcMenuLayout::OldStyle;
  return layout;
}

// ---- TkcMenuItem ----

TkcMenuItem::TkcMenuItem(std::string caption, std::function<void()> onClick)
    : Caption(std::move(caption)), OnClick(std::move(onClick)), command_(AcquireCommand()) {}

TkcMenuItem::~TkcMenuItem() { ReleaseCommand(command_); }

TkcMenuItem& TkcMenuItem::Add(std::string caption, std::function<void()> onClick) {
  items_.push_back(std::make_unique<TkcMenuItem>(std::move(caption), std::move(onClick)));
  return *items_.back();
}

void TkcMenuItem::Click() {
  if (Enabled && OnClick) OnClick();
}

TkcMenuItem* TkcMenuItem::FindSubItem(UINT command) {
  for (const auto& item : items_) {
    if (item->command_ == command) return item.get();
    if (TkcMenuItem* found = item->FindSubItem(command)) return found;
  }
  return nullptr;
}

// ---- TkcSystemMenu ----

namespace {
int gInstanceCount = 0;

bool IsForm(HWND window) {
  return window && IsWindow(window) && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) &&
         GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

int EntryCount(HMENU menu) { return menu ? std::max(0, GetMenuItemCount(menu)) : 0; }

// Takes the last `count` entries out of a menu (a popup entry's submenu goes with it).
void RemoveLastEntries(HMENU menu, int count) {
  if (!menu || !IsMenu(menu)) return;
  for (int i = 0; i < count; ++i) {
    const int last = GetMenuItemCount(menu) - 1;
    if (last < 0) return;
    DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
  }
}
}  // namespace

TkcSystemMenu::TCounted::TCounted() { ++gInstanceCount; }
TkcSystemMenu::TCounted::~TCounted() { --gInstanceCount; }

int TkcSystemMenu::InstanceCount() { return gInstanceCount; }

TkcSystemMenu::TkcSystemMenu(HWND owner, HWND applicationWindow, TkcMenuLayout layout)
    : layout_(layout) {
  if (!IsForm(owner)) throw TNonFormOwnerError("A Form must be the owner");
  if (gInstanceCount > 1) throw TDuplicateComponentError("Only one SystemMenu per Form");
  FFormHandle = owner;
  FAppHandle = applicationWindow && IsWindow(applicationWindow) ? applicationWindow : nullptr;
  FFormSysMenu = GetSystemMenu(FFormHandle, FALSE);
  FAppSysMenu = FAppHandle ? GetSystemMenu(FAppHandle, FALSE) : nullptr;
  Hook(FFormHook, FFormHandle, &TkcSystemMenu::FormWndProc);
  if (FAppHandle) Hook(FAppHook, FAppHandle, &TkcSystemMenu::AppWndProc);
}

void TkcSystemMenu::Hook(ui::TSubclassHook& hook, HWND window,
                         bool (TkcSystemMenu::*proc)(UINT, WPARAM)) {
  const bool hooked =
      hook.Install(window, [this, proc](HWND, UINT msg, WPARAM wParam, LPARAM) -> ui::TAnswer {
        if ((this->*proc)(msg, wParam)) return 0;
        return std::nullopt;
      });
  if (!hooked)
    throw EOutOfResources("Resources Exhausted", static_cast<std::int32_t>(GetLastError()));
}

TkcSystemMenu::~TkcSystemMenu() {
  // A window that is gone took its menu along; the application window usually outlives us.
  if (FFormHook.Installed()) RemoveLastEntries(FFormSysMenu, formAppended_);
  if (FAppHook.Installed()) RemoveLastEntries(FAppSysMenu, appAppended_);
}

void TkcSystemMenu::Loaded() {
  if (loaded_) return;
  loaded_ = true;
  AutoPopup = false;
  const int formBefore = EntryCount(FFormSysMenu);
  const int appBefore = EntryCount(FAppSysMenu);
  AppendSubItems(FFormSysMenu, FAppSysMenu, Items);
  formAppended_ = EntryCount(FFormSysMenu) - formBefore;
  appAppended_ = EntryCount(FAppSysMenu) - appBefore;
  UpdateItemStates();
  RemoveStandardEntries();
}

void TkcSystemMenu::AppendSubItems(HMENU formMenu, HMENU appMenu, const TkcMenuItem& parent) {
  for (const auto& owned : parent.Items()) {
    const TkcMenuItem& item = *owned;
    const bool separator = item.Caption == "-";
    const bool popup = !separator && !item.Items().empty();
    const UINT flags = separator ? MF_SEPARATOR : popup ? MF_POPUP : MF_STRING;
    // The form's entry shows the shortcut after a tab; the application window's the caption
    // alone. Texts of any length are passed whole.
    const std::wstring formText = Widen(item.Caption + "\t" + ShortCutToText(item.ShortCut));
    const std::wstring appText = Widen(item.Caption);
    HMENU subMenus[2] = {nullptr, nullptr};
    const HMENU menus[2] = {formMenu, appMenu};
    for (int i = 0; i < 2; ++i) {
      if (!menus[i]) continue;
      const wchar_t* text = separator ? nullptr : (i == 0 ? formText : appText).c_str();
      if (!popup) {
        AppendMenuW(menus[i], flags, item.Command(), text);
        continue;
      }
      // A popup entry's identifier is its submenu, which the menu holding it owns once added.
      TMenuHandle sub(CreatePopupMenu());
      if (sub && AppendMenuW(menus[i], flags, reinterpret_cast<UINT_PTR>(sub.Get()), text))
        subMenus[i] = sub.Release();
    }
    if (popup) AppendSubItems(subMenus[0], subMenus[1], item);
  }
}

void TkcSystemMenu::UpdateItemStates() {
  const std::function<void(const TkcMenuItem&)> apply = [&](const TkcMenuItem& parent) {
    for (const auto& item : parent.Items()) {
      // A popup entry is addressed by its submenu, so its own states have no entry to show on.
      if (item->Items().empty() || item->Caption == "-") {
        for (HMENU menu : {FFormSysMenu, FAppSysMenu}) {
          if (!menu) continue;
          CheckMenuItem(menu, item->Command(),
                        MF_BYCOMMAND | (item->Checked ? MF_CHECKED : MF_UNCHECKED));
          EnableMenuItem(menu, item->Command(),
                         MF_BYCOMMAND | (item->Enabled ? MF_ENABLED : MF_GRAYED));
        }
      }
      apply(*item);
    }
  };
  apply(Items);
}

void TkcSystemMenu::RemoveStandardEntries() {
  // Highest positions first, so each position still names the entry of the layout; the
  // component's own entries stand behind the standard ones and are never hit.
  static const TRemoval kRemovals[] = {
      {&TkcSystemMenu::Sys_SwitchTo, {kNone, TPositions{8, 7}}, {kNone, TPositions{6, 5}}},
      {&TkcSystemMenu::Sys_Close,
       {TPositions{6, 5}, TPositions{6, 5}},
       {TPositions{3, 2}, TPositions{4, 3}}},
      {&TkcSystemMenu::Sys_Maximize, {TPositions{4, -1}, TPositions{4, -1}}, {kNone, kNone}},
      {&TkcSystemMenu::Sys_Minimize,
       {TPositions{3, -1}, TPositions{3, -1}},
       {TPositions{1, -1}, TPositions{2, -1}}},
      {&TkcSystemMenu::Sys_Size, {TPositions{2, -1}, TPositions{2, -1}}, {kNone, kNone}},
      {&TkcSystemMenu::Sys_Move,
       {TPositions{1, -1}, TPositions{1, -1}},
       {kNone, TPositions{1, -1}}},
      {&TkcSystemMenu::Sys_Restore,
       {TPositions{0, -1}, TPositions{0, -1}},
       {TPositions{0, -1}, TPositions{0, -1}}},
  };
  const std::size_t style = layout_ == TkcMenuLayout::NewStyle ? 0 : 1;
  for (const TRemoval& removal : kRemovals) {
    if (this->*removal.Switch) continue;
    for (int position : removal.Form[style]) {
      if (position >= 0 && FFormSysMenu)
        DeleteMenu(FFormSysMenu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    for (int position : removal.App[style]) {
      if (position >= 0 && FAppSysMenu)
        DeleteMenu(FAppSysMenu, static_cast<UINT>(position), MF_BYPOSITION);
    }
  }
}

// Both pass every message on: the window's own procedure sees a chosen entry's command too.
bool TkcSystemMenu::FormWndProc(UINT msg, WPARAM wParam) {
  Dispatch(msg, wParam);
  return false;
}

bool TkcSystemMenu::AppWndProc(UINT msg, WPARAM wParam) {
  Dispatch(msg, wParam);
  return false;
}

void TkcSystemMenu::Dispatch(UINT msg, WPARAM wParam) {
  // Our identifiers lie below the system's commands; the system keeps the low four bits of a
  // system command for itself, so they take no part in the match.
  if (msg != WM_SYSCOMMAND || wParam >= kFirstSystemCommand) return;
  TkcMenuItem* item = Items.FindSubItem(static_cast<UINT>(wParam & ~WPARAM{0xF}));
  if (!item) return;
  // The click runs to its end (a modal dialog included) before the window sees the command; its
  // failure goes to the error box, and the window still sees the command.
  ui::Guarded([item] { item->Click(); });
}

}  // namespace sequora
