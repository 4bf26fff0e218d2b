// Panel: a borderless container whose children's notifications go on to its parent.
#pragma once

#include "ui/Window.h"

namespace sequora::ui {

// Group boxes cannot forward their children's notifications, so the fields live in a panel
// that does: WM_COMMAND, WM_NOTIFY and WM_CONTEXTMENU reach the panel's parent unchanged.
// It is a control parent, so Tab walks into it.
class TPanel : public TWindow {
 public:
  void Create(HWND parent, const RECT& place);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace sequora::ui
