// Collation (Win32): the user's locale word sort (what lstrcmpW does) as keys and comparisons.
#include "platform/Collation.h"

#include <windows.h>

#include <climits>

#include "platform/win32/Utf16.h"

namespace sequora::platform {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

std::string CollationKey(std::string_view utf8) {
  const std::wstring text = Widen(utf8);
  const int textLength = static_cast<int>(text.size());
  std::string key;
  // Flags 0: the word sort, in which hyphens and apostrophes weigh less than other signs. The
  // key ends in a zero byte and holds no other, so the raw UTF-8 bytes appended after it only
  // decide between texts of equal weight. The bytes, not the UTF-16 text, break the tie: bytes
  // that are not UTF-8 all widen to U+FFFD, yet distinct names need distinct keys.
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
  key.append(utf8);
  return key;
}

int CompareNames(std::string_view a, std::string_view b) {
  const std::wstring wa = Widen(a);
  const std::wstring wb = Widen(b);
  const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wa.c_str(), static_cast<int>(wa.size()),
                                     wb.c_str(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
  if (result == CSTR_LESS_THAN) return -1;
  if (result == CSTR_GREATER_THAN) return 1;
  return Sign(a.compare(b));
}

}  // namespace sequora::platform
