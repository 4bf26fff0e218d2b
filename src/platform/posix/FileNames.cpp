// FileNames (POSIX): a name is any bytes but '/' and NUL, up to 255 of them, compared exactly;
// folded as a case-insensitive folder (FAT, a case-folding ext4 folder) compares it.
#include "platform/FileNames.h"

#include <functional>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace sequora::platform {

bool KeepsNameAsGiven(std::string_view name) { return name.size() <= 255; }

bool SameFileName(std::string_view a, std::string_view b) { return a == b; }

std::size_t FileNameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::string FoldedFileName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  bool ascii = true;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  if (ascii) return folded;
  // Full case folding, a character at a time, so that a byte that is no UTF-8 stays itself.
  folded.clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) {
      folded.append(
          name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      continue;
    }
    const UChar32 lower = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    char out[U8_MAX_LENGTH];
    std::int32_t size = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(out), size, lower);
    folded.append(out, static_cast<std::size_t>(size));
  }
  return folded;
}

bool DifferOnlyInCase(std::string_view a, std::string_view b) {
  return a != b && FoldedFileName(a) == FoldedFileName(b);
}

}  // namespace sequora::platform
