// Menu: a popup menu of command items, shown at a point and answering with the chosen command.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Handle.h"

namespace sequora::ui {

class TPopupMenu {
 public:
  TPopupMenu();

  // Appends an item; "\t" in the text separates the shortcut shown on the right.
  void Add(UINT command, const std::string& text);
  void Enable(UINT command, bool enabled);
  bool Enabled(UINT command) const;
  HMENU Handle() const { return menu_.Get(); }

  // Shows the menu at a screen point for `owner` and returns the chosen command, 0 for none.
  UINT Track(HWND owner, POINT screenPoint) const;

  // Seam for tests: when set, it stands in for the user choosing from the shown menu.
  static std::function<UINT(HMENU)> TrackHook;

 private:
  TMenuHandle menu_;
};

}  // namespace sequora::ui
