// Collation (Win32): the user's locale word sort (what lstrcmpW does) as sort keys.
#include "platform/Collation.h"

#include <windows.h>

#include "base/Utf16.h"

namespace sequora::platform {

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

}  // namespace sequora::platform
