// kcUtils: stateless text helpers shared by the renaming core and the components.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sequora {

// True for a byte that ends the folder part of a path on this platform: '\', ':' and '/' on
// Windows (whose file calls take '/' as a separator too, so a name can never hold one), '/' on
// POSIX. Text is UTF-8, whose multi-byte sequences never contain these bytes, so no lead-byte
// check is needed.
constexpr bool IsPathDelimiter(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':' || c == '/';
#else
  return c == '/';
#endif
}

// 1-based position of the first occurrence of `sought` in `searched`, comparing bytes exactly;
// 0 when either text is empty or there is no occurrence.
int PosText(std::string_view sought, std::string_view searched);

// The file-name part of a path without its extension; empty when the name is empty or is
// all extension (".profile").
std::string ExtractNameOnly(std::string_view path);
// The same, as a view into `path` (no copy).
std::string_view NameOnlyOf(std::string_view path);

// The message for an I/O result code: the table's text, else "I/O error %d".
std::string IOErrorText(std::int32_t code);

}  // namespace sequora
