// Panel: a borderless container whose children's notifications go on to its parent.
#include "ui/Panel.h"

namespace sequora::ui {

void TPanel::Create(HWND parent, const RECT& place) {
  TCreateParams params;
  params.ClassName = L"SequoraPanel";
  // No WS_CLIPCHILDREN: the panel paints its face under the group boxes, which draw only
  // their frames.
  params.Style = WS_CHILD | WS_VISIBLE;
  params.ExStyle = WS_EX_CONTROLPARENT;
  params.Place = place;
  params.Parent = parent;
  params.Background = GetSysColorBrush(COLOR_BTNFACE);
  CreateHandle(params);
}

LRESULT TPanel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CONTEXTMENU:
      return SendMessageW(GetParent(Handle()), msg, wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and check boxes on the panel's face.
      auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return DefaultMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::ui
