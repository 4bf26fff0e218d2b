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

TDigitGrouping UserDigitGrouping() {
  return TDigitGrouping{Narrow(LocaleText(LOCALE_STHOUSAND)),
                        GroupSizesOfWindowsForm(Narrow(LocaleText(LOCALE_SGROUPING)))};
}

}  // namespace sequora::platform
