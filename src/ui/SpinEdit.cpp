// SpinEdit: an edit with an up-down whose text is a whole number within a range.
#include "ui/SpinEdit.h"

#include <commctrl.h>

#include <algorithm>
#include <limits>

#include "base/Utf16.h"
#include "ui/Application.h"
#include "ui/UiError.h"

namespace sequora::ui {

namespace {
// The up-down's own position is never used: it sits mid-range so both arrows always notify.
constexpr int kUpDownRange = 1000;
// The arrows' width at 96 dpi.
constexpr int kArrowsWidth = 16;

RECT PlaceInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring LocaleDecimalSeparator() {
  wchar_t buffer[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0) return buffer;
  return L".";
}
}  // namespace

std::optional<std::int64_t> SpinTextValue(std::wstring_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) negative = text[pos++] == L'-';
  if (pos == text.size()) return std::nullopt;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    wchar_t ch = text[pos];
    if (ch < L'0' || ch > L'9') return std::nullopt;
    if (value < kLimit) value = value * 10 + (ch - L'0');
  }
  return negative ? -value : value;
}

bool SpinAcceptsChar(wchar_t ch, std::wstring_view decimalSeparator) {
  if (ch >= L'0' && ch <= L'9') return true;
  if (ch == L'+' || ch == L'-') return true;
  if (ch == L'\r') return false;
  if (ch < 0x20 || ch == 0x7F) return true;
  return decimalSeparator.find(ch) != std::wstring_view::npos;
}

void TSpinEdit::Create(HWND parent, int id, HFONT font, const std::string& text) {
  decimalSeparator_ = LocaleDecimalSeparator();
  // Made with its text, so no change reaches a parent that is still being built.
  CreateControl(WC_EDITW, Widen(text), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                parent, id, font);
  upDown_ = CreateWindowExW(
      0, UPDOWN_CLASSW, L"",
      WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id + 1)), GetModuleHandleW(nullptr), nullptr);
  if (!upDown_) ThrowLastError("Cannot create a control");
  AttachPart(upDown_);
  // Right after the edit in Z order, so Tab never stops on it; the buddy places it inside the
  // field.
  SetWindowPos(upDown_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
  SendMessageW(upDown_, UDM_SETRANGE32, 0, 2 * kUpDownRange);
  SendMessageW(upDown_, UDM_SETPOS32, 0, kUpDownRange);
}

void TSpinEdit::Place(const RECT& place, const TScaler& scale) {
  SetBounds(place);
  // Setting the buddy again puts the up-down back inside the field's new right end, at the
  // width the system gives it, which need not follow the dpi: the arrows grow to their scaled
  // width, taking the room from the field, so they stay where the system put them.
  SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
  const RECT field = PlaceInParent(Handle());
  const RECT arrows = PlaceInParent(upDown_);
  const int extra = scale(kArrowsWidth) - (arrows.right - arrows.left);
  if (extra <= 0) return;
  MoveWindow(Handle(), field.left, field.top, field.right - field.left - extra,
             field.bottom - field.top, TRUE);
  MoveWindow(upDown_, arrows.left - extra, arrows.top, arrows.right - arrows.left + extra,
             arrows.bottom - arrows.top, TRUE);
}

TAnswer TSpinEdit::HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_CHAR && !SpinAcceptsChar(static_cast<wchar_t>(wParam), decimalSeparator_)) {
    Application().Beep();
    return 0;
  }
  if (msg == WM_KILLFOCUS) ClampText();
  return std::nullopt;
}

void TSpinEdit::Step(int delta) {
  std::int64_t value = SpinTextValue(Widen(Text())).value_or(min_);
  value = std::clamp<std::int64_t>(value + delta, min_, max_);
  SetText(std::to_string(value));
}

void TSpinEdit::ClampText() {
  auto value = SpinTextValue(Widen(Text()));
  if (!value) return;
  if (*value < min_) SetText(std::to_string(min_));
  if (*value > max_) SetText(std::to_string(max_));
}

void TSpinEdit::HandleCommand(int code) {
  if (code == EN_CHANGE && OnChange) OnChange();
}

TAnswer TSpinEdit::HandleNotify(NMHDR& header) {
  if (header.hwndFrom != upDown_ || header.code != UDN_DELTAPOS) return std::nullopt;
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  Step(change.iDelta > 0 ? 1 : -1);
  return TRUE;  // keep the up-down's own position where it is
}

}  // namespace sequora::ui
