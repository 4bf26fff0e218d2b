// FileNames (Win32): the characters, endings, device names and length Windows refuses or
// changes in a name, and names compared as its volumes do, without regard to case.
#include "platform/FileNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include <windows.h>

#include "base/Utf16.h"

namespace sequora::platform {
namespace {

// UTF-16 units of a UTF-8 text: a 4-byte sequence is a surrogate pair, any other sequence (or a
// stray byte, which becomes U+FFFD) is one unit.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsReservedDeviceName(std::string_view name) {
  // The device names hold with any extension, and blanks before the extension are ignored.
  std::string_view stem = name.substr(0, std::min(name.find('.'), name.size()));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem);
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '0' && upper[3] <= '9';
}

// Names as the volume compares them: ASCII letters without their case.
char Comparable(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool KeepsNameAsGiven(std::string_view name) {
  for (unsigned char c : name) {
    if (c < 32 ||
        std::string_view("<>:\"\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return false;
  if (IsReservedDeviceName(name)) return false;
  return Utf16Length(name) <= 255;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Comparable(x) == Comparable(y);
         });
}

std::string FoldedFileName(std::string_view name) {
  // As the volume's own table folds names: upper case, by the invariant rules.
  std::wstring wide = Widen(name);
  if (!wide.empty()) {
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                  static_cast<int>(wide.size()), wide.data(), static_cast<int>(wide.size()),
                  nullptr, nullptr, 0);
  }
  return Narrow(wide);
}

bool DifferOnlyInCase(std::string_view a, std::string_view b) {
  return a != b && FoldedFileName(a) == FoldedFileName(b);
}

std::size_t FileNameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name)
    hash = (hash ^ static_cast<unsigned char>(Comparable(c))) * 1099511628211ull;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace sequora::platform
