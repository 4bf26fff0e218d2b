// Panel: a borderless container on the button face; its controls' notifications reach their
// own objects through it, and Tab walks into it.
#pragma once

#include "ui/Window.h"

namespace sequora::ui {

class TPanel : public TWindow {
 public:
  void Create(HWND parent);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace sequora::ui
