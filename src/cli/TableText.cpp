// TableText: a name as a cell of the plain-text table, safe to show on a terminal.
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

// Whether all eight bytes of `word` are printable ASCII (0x20 to 0x7E). A byte below 0x20 borrows
// its high bit in `word - 0x20...`; one of 0x7F or more has it in `word + 0x01...` or in itself.
// A carry between bytes only follows a byte that is caught already.
bool AllPrintable(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHigh;
  const std::uint64_t above = ((word + kOnes) | word) & kHigh;
  return (below | above) == 0;
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

void AppendTableCell(std::string& out, std::string_view text) {
  // Most names are printable ASCII all through; they are checked eight bytes at a time and
  // copied whole.
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (!AllPrintable(word)) break;
  }
  while (i < text.size() && static_cast<std::uint8_t>(text[i]) >= 0x20 &&
         static_cast<std::uint8_t>(text[i]) < 0x7F)
    ++i;
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      out += (byte < 0x20 || byte == 0x7F) ? '?' : static_cast<char>(byte);
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "<0x";
      AppendHex(out, byte, 2);
      out += '>';
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    const char32_t code = Utf8CodePoint(sequence);
    if (SteersTheTerminal(code)) {
      out += "<U+";
      AppendHex(out, code, 4);
      out += '>';
    } else {
      out.append(sequence);
    }
    i += length;
  }
}

}  // namespace sequora
