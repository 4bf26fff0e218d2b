// Image: a picture that fills its frame, stretched to the frame's width and height.
#include "ui/Image.h"

namespace sequora::ui {

void TImage::Create(HWND parent) {
  CreateControl(WC_STATICW, L"", WS_VISIBLE, 0, parent, -1, nullptr);
}

void TImage::SetPicture(TIconHandle icon) {
  picture_ = std::move(icon);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::Paint(HDC dc) const {
  RECT frame{};
  GetClientRect(Handle(), &frame);
  FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
  if (picture_)
    DrawIconEx(dc, 0, 0, picture_.Get(), frame.right, frame.bottom, 0, nullptr, DI_NORMAL);
}

TAnswer TImage::HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: {
      const TPaintHandle painting = BeginPainting(Handle());
      Paint(painting.Get().Paint.hdc);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
    default: return std::nullopt;
  }
}

}  // namespace sequora::ui
