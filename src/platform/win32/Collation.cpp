// Collation (Win32): the user's locale word sort (what lstrcmpW does) as sort keys.
#include "platform/Collation.h"

#include <windows.h>

#include <algorithm>

namespace sequora::platform {

// LCMapStringEx needs no collator of ours: the locale is the user's default at every call.
struct TCollationKeys::TCollator {};

TCollationKeys::TCollationKeys() = default;
TCollationKeys::~TCollationKeys() = default;

void TCollationKeys::Append(std::string_view utf8, std::string& out) {
  // Widened on the stack for every name a folder can hold; invalid UTF-8 becomes U+FFFD.
  wchar_t stack[512];
  std::wstring heap;
  wchar_t* text = stack;
  int capacity = static_cast<int>(std::size(stack));
  if (utf8.size() > std::size(stack)) {
    heap.resize(utf8.size());
    text = heap.data();
    capacity = static_cast<int>(heap.size());
  }
  const int length = utf8.empty()
                         ? 0
                         : MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                               static_cast<int>(utf8.size()), text, capacity);
  // Flags 0: the word sort, in which hyphens and apostrophes weigh less than other signs. The
  // key ends in a zero byte and holds no other.
  const std::size_t at = out.size();
  int room = length * 4 + 16;
  out.resize(at + static_cast<std::size_t>(room));
  int written = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text, length,
                              reinterpret_cast<LPWSTR>(out.data() + at), room, nullptr, nullptr, 0);
  if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    room = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text, length, nullptr, 0, nullptr,
                         nullptr, 0);
    out.resize(at + static_cast<std::size_t>(std::max(room, 0)));
    written = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text, length,
                            reinterpret_cast<LPWSTR>(out.data() + at), room, nullptr, nullptr, 0);
  }
  out.resize(at + static_cast<std::size_t>(std::max(written, 0)));
  if (out.size() == at || out.back() != '\0') out.push_back('\0');
}

// The word sort's keys come from the system for every name: no table of our own stands in for
// them here.
bool TCollationKeys::HasAsciiKeys() const { return false; }

bool TCollationKeys::AppendAscii(std::string_view, std::string&) { return false; }

}  // namespace sequora::platform
