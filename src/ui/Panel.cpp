// Panel: a borderless container whose children's notifications go on to its parent.
#include "ui/Panel.h"

namespace sequora::ui {

void TPanel::Create(HWND parent, const RECT& place) {
  TCreateParams params;
  params.ClassName = L"SequoraPanel";
  params.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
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
    default:
      return DefaultMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::ui
