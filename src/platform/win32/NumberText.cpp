// NumberText (Win32): the user's locale's thousands separator and digit grouping.
#include "platform/NumberText.h"

#include <windows.h>

#include "base/Utf16.h"

namespace sequora::platform {
namespace {

std::wstring LocaleText(LCTYPE what) {
  wchar_t text[16] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, static_cast<int>(std::size(text)));
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length - 1)) : std::wstring();
}

}  // namespace

// LOCALE_SGROUPING lists the sizes from the right ("3;0", "3;2;0"): a trailing 0 makes the size
// before it repeat, and without one the last group takes all the digits left ("3": 123456,789).
TDigitGrouping UserDigitGrouping() {
  TDigitGrouping grouping;
  grouping.Separator = Narrow(LocaleText(LOCALE_STHOUSAND));
  const std::wstring sizes = LocaleText(LOCALE_SGROUPING);
  for (wchar_t c : sizes) {
    if (c >= L'0' && c <= L'9') grouping.Sizes.push_back(c - L'0');
  }
  if (!grouping.Sizes.empty() && grouping.Sizes.back() == 0 && grouping.Sizes.size() > 1) {
    grouping.Sizes.pop_back();
  } else if (!grouping.Sizes.empty()) {
    grouping.Sizes.push_back(0);
  }
  return grouping;
}

}  // namespace sequora::platform
