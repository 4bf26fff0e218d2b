// Menu: a popup menu of command items that carry their click callbacks and shortcut keys.
#include "ui/Menu.h"

#include "base/Utf16.h"
#include "ui/UiError.h"

namespace sequora::ui {

namespace {

// The name a menu shows for a shortcut key.
std::wstring KeyName(UINT virtualKey) {
  switch (virtualKey) {
    // These two are named by hand because the scan code below carries no extended-key flag, and
    // without it the system names the numeric pad's keys instead.
    case VK_INSERT: return L"Ins";
    case VK_DELETE: return L"Del";
    default: break;
  }
  wchar_t name[64] = {};
  // GetKeyNameTextW expects the scan code in bits 16 to 23, as in a key message's lParam: F5, scan
  // code 0x3F, becomes 0x3F0000.
  const LONG scan = static_cast<LONG>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
  GetKeyNameTextW(scan, name, 64);
  return name;
}

}  // namespace

std::function<UINT(HMENU)> TPopupMenu::TrackHook;

TPopupMenu::TPopupMenu() : menu_(CreatePopupMenu()) {
  if (!menu_) ThrowLastError("Cannot create a menu");
}

void TPopupMenu::Add(UINT command, const std::string& caption, std::function<void()> onClick,
                     UINT shortcut) {
  std::wstring text = Widen(caption);
  // The tab puts the key's name in the menu's right-hand column.
  if (shortcut) text += L"\t" + KeyName(shortcut);
  AppendMenuW(menu_.Get(), MF_STRING, command, text.c_str());
  items_.push_back(TItem{command, shortcut, std::move(onClick)});
}

void TPopupMenu::Enable(UINT command, bool enabled) {
  EnableMenuItem(menu_.Get(), command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool TPopupMenu::Enabled(UINT command) const {
  UINT state = GetMenuState(menu_.Get(), command, MF_BYCOMMAND);
  // GetMenuState gives -1 for a command the menu does not hold, which counts as not enabled.
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

void TPopupMenu::Popup(HWND owner, POINT screenPoint) {
  if (OnPopup) OnPopup();
  // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed, so 0
  // cannot serve as a command. TPM_NONOTIFY keeps the choice from also reaching the owner as a
  // message.
  const UINT command = TrackHook ? TrackHook(menu_.Get())
                                 : static_cast<UINT>(TrackPopupMenu(
                                       menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                       screenPoint.x, screenPoint.y, 0, owner, nullptr));
  if (command) Run(command);
}

bool TPopupMenu::RunShortcut(UINT virtualKey) {
  // GetKeyState sets the high bit of its SHORT while a key is down, which makes it negative.
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
    return false;
  for (const TItem& item : items_) {
    if (item.Shortcut != virtualKey) continue;
    // Brings the enabled states up to date before Run tests them, just as opening the menu would.
    if (OnPopup) OnPopup();
    Run(item.Command);
    // The key counts as handled even when its item is disabled and nothing ran.
    return true;
  }
  return false;
}

void TPopupMenu::Run(UINT command) {
  if (!Enabled(command)) return;
  for (const TItem& item : items_) {
    if (item.Command == command && item.OnClick) {
      item.OnClick();
      return;
    }
  }
}

}  // namespace sequora::ui
