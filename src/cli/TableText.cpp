// TableText: a name as a cell of either table, every byte of it kept.
#include "cli/TableText.h"

#include <cstdint>
#include <cstring>

#include "core/json/Utf8Text.h"

namespace sequora {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool SteersTheTerminal(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// Whether all eight bytes of `word` are printable ASCII (0x20 to 0x7E) other than the backslash.
// A byte below 0x20 borrows its high bit in `word - 0x20...`; one of 0x7F or more has it in
// `word + 0x01...` or in itself; a backslash is a zero byte of `word ^ 0x5C...`. A carry between
// bytes only follows a byte that is caught already.
bool AllPlain(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHigh;
  const std::uint64_t above = ((word + kOnes) | word) & kHigh;
  const std::uint64_t slashes = word ^ (0x5C * kOnes);
  const std::uint64_t slash = (slashes - kOnes) & ~slashes & kHigh;
  return (below | above | slash) == 0;
}

bool Plain(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendControl(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '\\': out += "\\\\"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  out += "\\x";
  AppendHex(out, byte, 2);
}

}  // namespace

void AppendTableCell(std::string& out, std::string_view text) {
  // Most names are plain ASCII all through; they are checked eight bytes at a time and copied
  // whole.
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (!AllPlain(word)) break;
  }
  while (i < text.size() && Plain(static_cast<std::uint8_t>(text[i]))) ++i;
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      if (Plain(byte)) {
        out += static_cast<char>(byte);
      } else {
        AppendControl(out, byte);
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\x";
      AppendHex(out, byte, 2);
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    const char32_t code = Utf8CodePoint(sequence);
    if (SteersTheTerminal(code)) {
      out += "\\u";
      AppendHex(out, code, 4);
    } else {
      out.append(sequence);
    }
    i += length;
  }
}

}  // namespace sequora
