// Menu: a popup menu of command items that carry their click callbacks and shortcut keys.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/WinHandles.h"

namespace sequora::ui {

class TPopupMenu {
 public:
  TPopupMenu();

  // Appends an item. `shortcut` is a virtual key (0 for none); its name is shown on the right.
  void Add(UINT command, const std::string& caption, std::function<void()> onClick,
           UINT shortcut = 0);
  void Enable(UINT command, bool enabled);
  bool Enabled(UINT command) const;
  HMENU Handle() const { return menu_.Get(); }

  // Runs before the menu opens and before a shortcut acts, so items can be enabled or not.
  std::function<void()> OnPopup;

  // Opens the menu at a screen point for `owner` and runs the chosen item if it is enabled.
  void Popup(HWND owner, POINT screenPoint);
  // A key pressed without Shift, Ctrl or Alt: runs the item whose shortcut it is, if enabled.
  // True when the key is one of the menu's shortcuts.
  bool RunShortcut(UINT virtualKey);

  // Seam for tests: when set, it stands in for the user choosing from the shown menu.
  static std::function<UINT(HMENU)> TrackHook;

 private:
  struct TItem {
    UINT Command;
    UINT Shortcut;
    std::function<void()> OnClick;
  };
  void Run(UINT command);

  TMenuHandle menu_;
  std::vector<TItem> items_;
};

}  // namespace sequora::ui
