// SpinEdit: an edit with an up-down whose text is a whole number within a range.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Controls.h"

namespace sequora::ui {

// The text read as a whole number: an optional sign and decimal digits, nothing else. Numbers
// beyond 64 bits saturate, so they still count as numbers outside any 32-bit range.
std::optional<std::int64_t> SpinTextValue(std::wstring_view text);

// Whether a typed character may enter the field: digits, '+', '-', the locale's decimal
// separator, and control characters other than Enter.
bool SpinAcceptsChar(wchar_t ch, std::wstring_view decimalSeparator);

// The field keeps no value of its own: the program reads its text. Typed characters are
// filtered, the arrows and spin buttons step the number, and leaving the field pulls a number
// outside the range back to the nearer bound. Pasted and program-set text is not checked.
// OnChange runs whenever the text really changes.
class TSpinEdit : public TControl {
 public:
  TSpinEdit(std::int32_t minValue, std::int32_t maxValue) : min_(minValue), max_(maxValue) {}

  std::function<void()> OnChange;

  // Creates the edit and its up-down inside `parent`.
  void Create(HWND parent, int id, HFONT font, const std::string& text);
  // The edit's place; the up-down sits inside its right end, as wide as `scale` makes the
  // arrows' design width.
  void Place(const RECT& place, const TScaler& scale);

  std::string Text() const { return GetText(Handle()); }
  void SetText(const std::string& text) { ui::SetText(Handle(), text); }

  // Adds delta to the value (the minimum when the text is no number), clamps, writes it back.
  void Step(int delta);
  // Pulls a number outside the range to the nearer bound; other text stays.
  void ClampText();

  void HandleCommand(int code) override;
  TAnswer HandleNotify(NMHDR& header) override;

 protected:
  TAnswer HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::int32_t min_;
  std::int32_t max_;
  HWND upDown_ = nullptr;  // a child of the parent, destroyed with it
  std::wstring decimalSeparator_;
};

}  // namespace sequora::ui
