// JsonText: JSON string literals from file-name bytes, always valid UTF-8.
#include "core/json/JsonText.h"

#include <cstdint>

#include "core/json/Utf8Text.h"

namespace sequora {
namespace {

// Turns raw bytes into a quoted JSON literal in one pass: runs of plain ASCII are copied whole,
// other ASCII bytes are escaped where JSON needs it, and longer sequences are measured by
// Utf8SequenceLength and copied or replaced.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain printable ASCII, the bulk of most names, goes over in one piece.
    std::size_t plain = i;
    while (plain < text.size()) {
      // Unsigned, because where char is signed a byte from 0x80 up would compare as negative.
      const auto p = static_cast<std::uint8_t>(text[plain]);
      if (p < 0x20 || p >= 0x7F || p == '"' || p == '\\') break;
      ++plain;
    }
    if (plain != i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            // Only 0x7F arrives here; JSON lets it stand unescaped.
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += kReplacement;
      // Moves on by one byte only, so a valid sequence starting right after the bad byte is still
      // kept.
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
}

}  // namespace sequora
