// Utf16: UTF-8 <-> UTF-16 at the Windows boundary (invalid UTF-8 becomes U+FFFD).
#include "base/Utf16.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace sequora {

// Without MB_ERR_INVALID_CHARS the system replaces bytes that are not UTF-8 with U+FFFD
// instead of failing, so a bad name still gives a usable (if lossy) text.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) throw std::length_error("text too long");
  const int inLength = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  if (utf16.size() > INT_MAX) throw std::length_error("text too long");
  const int inLength = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace sequora
