// kcCtrls: TkcSystemMenu, which puts its menu items into the window menus of its owner form and
// of the application window, and runs an item's click when the user chooses its entry there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/kcTypes.h"
#include "ui/Window.h"

namespace sequora {

// A shortcut key: a virtual key in the low byte and these modifier bits.
using TShortCut = std::uint16_t;
inline constexpr TShortCut kScShift = 0x2000;
inline constexpr TShortCut kScCtrl = 0x4000;
inline constexpr TShortCut kScAlt = 0x8000;

// The text a menu shows for a shortcut ("Ctrl+S", "Shift+Del", "F2"); empty for none.
std::string ShortCutToText(TShortCut shortCut);

// No window procedure could be hooked.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// A menu item: its caption, shortcut, check mark, enabled state, sub-items and click. Every live
// item holds a command identifier of its own: the lowest free multiple of 16 below the system's
// own commands (0xF000), as window-menu entries need (the system keeps the low four bits of a
// system command for itself).
class TkcMenuItem {
 public:
  explicit TkcMenuItem(std::string caption = {}, std::function<void()> onClick = {});
  ~TkcMenuItem();
  TkcMenuItem(const TkcMenuItem&) = delete;
  TkcMenuItem& operator=(const TkcMenuItem&) = delete;

  std::string Caption;  // "-" alone makes a separator
  TShortCut ShortCut = 0;
  bool Checked = false;
  bool Enabled = true;
  std::function<void()> OnClick;

  UINT Command() const { return command_; }
  // Appends a sub-item, which the item owns.
  TkcMenuItem& Add(std::string caption, std::function<void()> onClick = {});
  const std::vector<std::unique_ptr<TkcMenuItem>>& Items() const { return items_; }

  // Runs OnClick, only when the item is enabled.
  void Click();
  // The first of the item's sub-items at any depth (each before its own sub-items) whose
  // command is `command`; null when none is.
  TkcMenuItem* FindSubItem(UINT command);

 private:
  UINT command_;
  std::vector<std::unique_ptr<TkcMenuItem>> items_;
};

// The standard window menus whose entries the switches remove by position: the menus of
// Windows 4 and later, and the older ones that end with Switch To.
enum class TkcMenuLayout { NewStyle, OldStyle };
// The layout of the system the program runs on, decided once.
TkcMenuLayout SystemMenuLayout();

// Puts its items at the end of two window menus: its owner form's, and the application window's
// (the program's hidden window, whose menu is the taskbar button's where that window has the
// button). Choosing an entry runs the item's click, then the window's own procedure sees the
// command; an exception from the click goes to the application's error box (the window
// library's boundary). It can also take standard entries out of both menus. One instance at a
// time lives in the program; its owner must be a form, a top-level window of this thread.
class TkcSystemMenu {
 public:
  // Hooks the window procedures of both windows; the menus stay as they are until Loaded.
  // Throws TNonFormOwnerError, TDuplicateComponentError or EOutOfResources, leaving the count
  // and both windows as they were.
  TkcSystemMenu(HWND owner, HWND applicationWindow, TkcMenuLayout layout = SystemMenuLayout());
  // Puts the window procedures back and takes the entries it appended out of the menus of the
  // windows that still exist.
  ~TkcSystemMenu();
  TkcSystemMenu(const TkcSystemMenu&) = delete;
  TkcSystemMenu& operator=(const TkcSystemMenu&) = delete;

  // The live instances in the whole program.
  static int InstanceCount();

  // Standard entries kept (true) or taken out at load.
  bool Sys_Restore = true;
  bool Sys_Move = true;
  bool Sys_Size = true;
  bool Sys_Minimize = true;
  bool Sys_Maximize = true;
  bool Sys_Close = true;     // with the separator above it
  bool Sys_SwitchTo = true;  // with the separator above it; only the old layout has it
  // The component is never a right-click menu: off after load, whatever was set.
  bool AutoPopup = true;

  // The top-level items are the sub-items of this one.
  TkcMenuItem Items;

  // Once the items and switches are set: appends an entry for every item to both menus, shows
  // the items' check marks and enabled states, and removes the standard entries whose switch is
  // off. Only the first call acts; later changes of items do not reach the menus.
  void Loaded();

 private:
  // Raised before any check, lowered again however the construction ends.
  struct TCounted {
    TCounted();
    ~TCounted();
  };

  // The form window's and the application window's messages, before their own procedures.
  bool FormWndProc(UINT msg, WPARAM wParam);
  bool AppWndProc(UINT msg, WPARAM wParam);
  // Hooks a window's messages; throws EOutOfResources when the system refuses.
  void Hook(ui::TSubclassHook& hook, HWND window, bool (TkcSystemMenu::*proc)(UINT, WPARAM));
  void Dispatch(UINT msg, WPARAM wParam);
  void AppendSubItems(HMENU formMenu, HMENU appMenu, const TkcMenuItem& parent);
  void UpdateItemStates();
  void RemoveStandardEntries();

  TCounted counted_;
  TkcMenuLayout layout_;
  HWND FFormHandle = nullptr;
  HWND FAppHandle = nullptr;
  HMENU FFormSysMenu = nullptr;
  HMENU FAppSysMenu = nullptr;
  bool loaded_ = false;
  int formAppended_ = 0;  // entries this component put at the end of each menu
  int appAppended_ = 0;
  // Last: they go first, so no message reaches a half-destroyed component.
  ui::TSubclassHook FFormHook;
  ui::TSubclassHook FAppHook;
};

}  // namespace sequora
