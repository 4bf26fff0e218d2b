// Panel: a borderless container on the button face; its controls' notifications reach their
// own objects through it, and Tab walks into it.
#include "ui/Panel.h"

namespace sequora::ui {

void TPanel::Create(HWND parent, bool etched) {
  etched_ = etched;
  TCreateParams params;
  params.ClassName = L"SequoraPanel";
  // No WS_CLIPCHILDREN: the panel paints its face under the group boxes, which draw only
  // their frames.
  params.Style = WS_CHILD | WS_VISIBLE;
  params.ExStyle = WS_EX_CONTROLPARENT;
  params.Parent = parent;
  params.Background = GetSysColorBrush(COLOR_BTNFACE);
  CreateHandle(params);
  SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT TPanel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and check boxes on the panel's face.
      auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_PAINT: {
      if (!etched_) break;
      const TPaintHandle painting = BeginPainting(Handle());
      RECT edge{};
      GetClientRect(Handle(), &edge);
      DrawEdge(painting.Get().Paint.hdc, &edge, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
      return 0;
    }
    default: break;
  }
  return TWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace sequora::ui
