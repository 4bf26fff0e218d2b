// Menu: a popup menu of command items, shown at a point and answering with the chosen command.
#include "ui/Menu.h"

#include <stdexcept>

#include "platform/win32/Utf16.h"

namespace sequora::ui {

std::function<UINT(HMENU)> TPopupMenu::TrackHook;

TPopupMenu::TPopupMenu() : menu_(CreatePopupMenu()) {
  if (!menu_) throw std::runtime_error("Cannot create a menu");
}

void TPopupMenu::Add(UINT command, const std::string& text) {
  AppendMenuW(menu_.Get(), MF_STRING, command, Widen(text).c_str());
}

void TPopupMenu::Enable(UINT command, bool enabled) {
  EnableMenuItem(menu_.Get(), command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool TPopupMenu::Enabled(UINT command) const {
  UINT state = GetMenuState(menu_.Get(), command, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

UINT TPopupMenu::Track(HWND owner, POINT screenPoint) const {
  if (TrackHook) return TrackHook(menu_.Get());
  return static_cast<UINT>(TrackPopupMenu(menu_.Get(),
                                          TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                          screenPoint.x, screenPoint.y, 0, owner, nullptr));
}

}  // namespace sequora::ui
