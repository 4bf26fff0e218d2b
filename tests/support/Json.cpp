// Json: a strict reader of one JSON document and a UTF-8 check, enough to read back what a
// program writes.
#include "Json.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

namespace sequora::test {
namespace {

// Parses JSON text by recursive descent into a tree of TJson values, and separately checks that
// bytes are well-formed UTF-8. ReadDocument starts at ReadValue, which picks a reader by the first
// character; arrays and objects call ReadValue again for their contents. The readers share one
// position that only moves forward, and a false from any of them ends the whole parse, so no
// partial tree is returned. Strings are not checked for UTF-8 while parsing; a test that cares
// must call IsValidUtf8 itself.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : text_(text) {}

  // The one value of the text, with nothing but white space after it.
  std::optional<TJson> ReadDocument() {
    TJson value;
    if (!ReadValue(value)) return std::nullopt;
    SkipBlanks();
    // Anything left over makes the document invalid, so "1 2" is refused although 1 was read.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
  }
  // Moves on only when the whole word matches, so a caller can try another word at the same place.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool ReadValue(TJson& value) {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') return ReadObject(value);
    if (c == '[') return ReadArray(value);
    if (c == '"') {
      value.Kind = TJson::TKind::String;
      return ReadString(value.Text);
    }
    // Nothing is set for null: the value stays as it was constructed, so callers must pass a fresh
    // one.
    if (Literal("null")) return true;
    if (Literal("true") || Literal("false")) {
      value.Kind = TJson::TKind::Bool;
      value.Flag = text_[pos_ - 1] == 'e' && text_[pos_ - 2] == 'u';  // "true", not "false"
      return true;
    }
    return ReadNumber(value);
  }
  // Takes an optional minus and digits. For 1.5 it stops at the point, and the caller then fails
  // because no comma, closing bracket or end follows.
  bool ReadNumber(TJson& value) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Refuses a lone minus and leading zeros: 012 has three digits and starts with 0, while 0 and
    // -0 pass.
    if (pos_ == digits || (text_[digits] == '0' && pos_ - digits > 1)) return false;
    value.Kind = TJson::TKind::Number;
    value.Number = std::stod(std::string(text_.substr(start, pos_ - start)));
    return true;
  }
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // The lead byte takes the bits above the low six: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
      // 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // For 0x20AC the three bytes are 0xE2, 0x82 and 0xAC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Needs exactly four hex digits, in either case; the position may have moved when it fails.
  bool ReadHex4(std::uint32_t& code) {
    if (pos_ + 4 > text_.size()) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[pos_++];
      code <<= 4;
      if (h >= '0' && h <= '9') code |= h - '0';
      else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
      else return false;
    }
    return true;
  }
  bool ReadString(std::string& out) {
    // The caller has already seen the quote here, so it is skipped unchecked.
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;  // must be escaped
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!ReadHex4(code)) return false;
          // A high surrogate must be followed at once by an escaped low one. D83D with DE00 gives
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!Literal("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate with no high one before it stands for no character.
            return false;
          }
          AppendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }
  bool ReadArray(TJson& value) {
    value.Kind = TJson::TKind::Array;
    ++pos_;
    SkipBlanks();
    // The empty array is handled apart because the loop demands a value first; that is also why a
    // comma before the closing bracket fails.
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      TJson item;
      if (!ReadValue(item)) return false;
      value.Items.push_back(std::move(item));
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }
  bool ReadObject(TJson& value) {
    value.Kind = TJson::TKind::Object;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      SkipBlanks();
      std::string key;
      // A key must follow the opening brace or a comma, so a trailing comma fails here too.
      if (pos_ >= text_.size() || text_[pos_] != '"' || !ReadString(key)) return false;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      TJson member;
      if (!ReadValue(member)) return false;
      // Repeated keys are all kept, in the order of the text.
      value.Members.emplace_back(std::move(key), std::move(member));
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  std::string_view text_;
  // Stays between 0 and the text's size; each reader checks for the end before it looks at a
  // character.
  std::size_t pos_ = 0;
};

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    if (lead >= 0x80) {
      // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass 0x10FFFF.
      if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
      else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
      else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
      else return false;
      // A sequence cut off by the end of the text is invalid; this check also keeps the loop below
      // in bounds.
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      // Indexed by length, this holds the smallest code that needs that many bytes. E0 80 80
      // decodes to 0, below 0x800, and is refused as overlong.
      const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// The first member of that name wins. A missing one fails the test but still returns a static
// empty value, so chained lookups stay valid.
const TJson& TJson::operator[](std::string_view key) const {
  static const TJson kMissing;
  for (const auto& [name, value] : Members) {
    if (name == key) return value;
  }
  ADD_FAILURE() << "no member " << key;
  return kMissing;
}

std::vector<std::string> TJson::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : Members) keys.push_back(member.first);
  return keys;
}

std::optional<TJson> ReadJsonDocument(std::string_view text) {
  return TJsonReader(text).ReadDocument();
}

}  // namespace sequora::test
