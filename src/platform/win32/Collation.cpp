// Collation (Win32): the user's locale word sort (what lstrcmpW does) as keys and comparisons.
#include "platform/Collation.h"

#include <windows.h>

#include <climits>

#include "platform/win32/Utf16.h"

namespace sequora::platform {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Distinct texts that the locale weighs the same still need distinct, stable keys: the UTF-16
// code units follow the sort key, high byte first, so they compare in code-unit order.
void AppendCodeUnits(const std::wstring& text, std::string& key) {
  for (wchar_t c : text) {
    key.push_back(static_cast<char>((c >> 8) & 0xFF));
    key.push_back(static_cast<char>(c & 0xFF));
  }
}

}  // namespace

std::string CollationKey(std::string_view utf8) {
  const std::wstring text = Widen(utf8);
  const int textLength = static_cast<int>(text.size());
  std::string key;
  // Flags 0: the word sort, in which hyphens and apostrophes weigh less than other signs. The
  // key ends in a zero byte and holds no other, so the code units appended after it only
  // decide between texts of equal weight.
  const int needed = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text.c_str(), textLength,
                                   nullptr, 0, nullptr, nullptr, 0);
  if (needed > 0) {
    key.resize(static_cast<std::size_t>(needed));
    const int length =
        LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text.c_str(), textLength,
                      reinterpret_cast<LPWSTR>(key.data()), needed, nullptr, nullptr, 0);
    key.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  }
  if (key.empty() || key.back() != '\0') key.push_back('\0');
  AppendCodeUnits(text, key);
  return key;
}

int CompareNames(std::string_view a, std::string_view b) {
  const std::wstring wa = Widen(a);
  const std::wstring wb = Widen(b);
  const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wa.c_str(), static_cast<int>(wa.size()),
                                     wb.c_str(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
  if (result == CSTR_LESS_THAN) return -1;
  if (result == CSTR_GREATER_THAN) return 1;
  return Sign(wa.compare(wb));
}

}  // namespace sequora::platform
