// SpinEdit: an edit with an up-down whose text is a whole number within a range.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sequora::ui {

// The text read as a whole number: an optional sign and decimal digits, nothing else. Numbers
// beyond 64 bits saturate, so they still count as numbers outside any 32-bit range.
std::optional<std::int64_t> SpinTextValue(std::wstring_view text);

// Whether a typed character may enter the field: digits, '+', '-', the locale's decimal
// separator, and control characters other than Enter.
bool SpinAcceptsChar(wchar_t ch, std::wstring_view decimalSeparator);

// The user's decimal separator.
std::wstring LocaleDecimalSeparator();

// The field keeps no value of its own: the program reads its text. Typed characters are
// filtered, the arrows and spin buttons step the number, and leaving the field pulls a number
// outside the range back to the nearer bound. Pasted and program-set text is not checked.
class TSpinEdit {
 public:
  TSpinEdit(std::int32_t minValue, std::int32_t maxValue) : min_(minValue), max_(maxValue) {}

  // Creates the edit and its up-down inside `parent`; `place` is the whole field's rectangle.
  void Create(HWND parent, int id, const RECT& place, HFONT font, const std::string& text);

  HWND Edit() const { return edit_; }
  HWND UpDown() const { return upDown_; }
  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }

  // Adds delta to the value (the minimum when the text is no number), clamps, writes it back.
  void Step(int delta);
  // Pulls a number outside the range to the nearer bound; other text stays.
  void ClampText();

  // A WM_NOTIFY from the field's up-down: steps the field. True when it was ours.
  bool HandleNotify(const NMHDR& header, LRESULT& result);

 private:
  std::int32_t min_;
  std::int32_t max_;
  HWND edit_ = nullptr;    // children of the parent, destroyed with it
  HWND upDown_ = nullptr;
  std::wstring decimalSeparator_;
};

}  // namespace sequora::ui
