// Image: a picture that fills its frame, stretched to the frame's width and height.
#pragma once

#include <windows.h>

#include "base/WinHandles.h"
#include "ui/Controls.h"

namespace sequora::ui {

class TImage : public TControl {
 public:
  void Create(HWND parent);
  // The picture; the image owns it.
  void SetPicture(TIconHandle icon);
  HICON Picture() const { return picture_.Get(); }

 protected:
  TAnswer HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc) const;

  TIconHandle picture_;
};

}  // namespace sequora::ui
