// Panel: a borderless container on the button face; its controls' notifications reach their
// own objects through it, and Tab walks into it.
#pragma once

#include "ui/Window.h"

namespace sequora::ui {

class TPanel : public TWindow {
 public:
  // With `etched`, a frame of a lowered outer and a raised inner bevel runs round its edge.
  void Create(HWND parent, bool etched = false);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool etched_ = false;
};

}  // namespace sequora::ui
