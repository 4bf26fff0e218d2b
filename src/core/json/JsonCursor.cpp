// JsonCursor: reads JSON text value by value.
#include "core/json/JsonCursor.h"

#include <charconv>

#include "core/json/Utf8Text.h"

namespace sequora {

namespace {
// Deeper values than this are refused rather than followed: the records nest two levels.
constexpr int kMaxDepth = 8;
}  // namespace

// Stops at the first non-blank or at the end, so at_ never passes text_.size() and the callers'
// substr(at_, n) cannot throw.
void TJsonCursor::SkipBlanks() {
  while (at_ < text_.size() &&
         (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
    ++at_;
}

bool TJsonCursor::Take(char c) {
  SkipBlanks();
  if (at_ < text_.size() && text_[at_] == c) {
    ++at_;
    return true;
  }
  return false;
}

char TJsonCursor::Peek() {
  SkipBlanks();
  return at_ < text_.size() ? text_[at_] : '\0';
}

bool TJsonCursor::AtEnd() {
  SkipBlanks();
  return at_ == text_.size();
}

bool TJsonCursor::Null() {
  SkipBlanks();
  // Near the end substr gives a shorter piece, which simply fails to match, so no length check is
  // needed.
  if (text_.substr(at_, 4) != "null") return false;
  at_ += 4;
  return true;
}

// The optional keeps a literal false apart from no boolean at all, which is why SkipAt asks
// has_value() rather than the value.
std::optional<bool> TJsonCursor::Bool() {
  SkipBlanks();
  if (text_.substr(at_, 4) == "true") {
    at_ += 4;
    return true;
  }
  if (text_.substr(at_, 5) == "false") {
    at_ += 5;
    return false;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> TJsonCursor::Unsigned() {
  SkipBlanks();
  std::uint64_t value = 0;
  const char* begin = text_.data() + at_;
  const char* end = text_.data() + text_.size();
  if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
  // Digits too many for 64 bits, such as 18446744073709551616, give an error here instead of a
  // wrapped value.
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc()) return std::nullopt;
  // from_chars stops at the point of 1.5 and would report 1, so the character after the digits is
  // checked. A refusal leaves at_ on the number, where Skip can still pass over it.
  if (stop != end && (*stop == '.' || *stop == 'e' || *stop == 'E')) return std::nullopt;
  at_ += static_cast<std::size_t>(stop - begin);
  return value;
}

std::optional<std::int64_t> TJsonCursor::Signed() {
  SkipBlanks();
  std::int64_t value = 0;
  const char* begin = text_.data() + at_;
  const char* end = text_.data() + text_.size();
  // A lone minus gets past this test but fails in from_chars, which needs a digit after it.
  if (begin == end || (*begin != '-' && (*begin < '0' || *begin > '9'))) return std::nullopt;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc()) return std::nullopt;
  if (stop != end && (*stop == '.' || *stop == 'e' || *stop == 'E')) return std::nullopt;
  at_ += static_cast<std::size_t>(stop - begin);
  return value;
}

std::optional<char32_t> TJsonCursor::Hex4() {
  if (at_ + 4 > text_.size()) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
  // All four characters must be hex digits: for 12G4 from_chars succeeds but stops at the G, and
  // the end check refuses it.
  if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
  at_ += 4;
  return static_cast<char32_t>(value);
}

std::optional<std::string_view> TJsonCursor::String() {
  if (!Take('"')) return std::nullopt;
  const std::size_t start = at_;
  // Plain text, most of every name, is given as it stands in the text; only a string with
  // escapes is copied, its escapes undone.
  bool escaped = false;
  while (at_ < text_.size()) {
    std::size_t plain = at_;
    while (plain < text_.size() && text_[plain] != '"' && text_[plain] != '\\' &&
           static_cast<unsigned char>(text_[plain]) >= 0x20) {
      ++plain;
    }
    // Once an escape has been met, each later plain stretch must be copied too, since the result
    // no longer matches the text byte for byte.
    if (escaped) unescaped_.append(text_.data() + at_, plain - at_);
    at_ = plain;
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_++];
    if (c == '"') {
      // at_ is already past the closing quote, hence the 1 taken off: for "ab" at the text's
      // beginning, start is 1 and at_ is 4, giving length 2.
      if (!escaped) return text_.substr(start, at_ - 1 - start);
      return std::string_view(unescaped_);
    }
    if (c != '\\') return std::nullopt;  // a control character
    if (!escaped) {
      escaped = true;
      // The first escape moves the string into the buffer: everything before the backslash is
      // copied, and assign drops what an earlier string left there.
      unescaped_.assign(text_.data() + start, at_ - 1 - start);
    }
    if (at_ >= text_.size()) return std::nullopt;
    std::string& out = unescaped_;
    switch (const char e = text_[at_++]) {
      case '"':
      case '\\':
      case '/': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto unit = Hex4();
        if (!unit) return std::nullopt;
        char32_t code = *unit;
        if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
          at_ += 2;
          auto low = Hex4();
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        }
        AppendUtf8(out, code);
        break;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

bool TJsonCursor::Skip() { return SkipAt(0); }

bool TJsonCursor::SkipAt(int depth) {
  if (depth > kMaxDepth) return false;
  const char next = Peek();
  if (next == '"') return String().has_value();
  if (next == '[') {
    // Peek has skipped the blanks, so at_ stands on the bracket itself.
    ++at_;
    if (Take(']')) return true;
    do {
      // A value must follow each comma, so [1,] is refused: the closing bracket starts no value.
      if (!SkipAt(depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }
  if (next == '{') {
    return Object([&](std::string_view) { return SkipAt(depth + 1); });
  }
  // Takes the whole run of number characters without converting it, so fractions and numbers too
  // big for Unsigned can be skipped.
  if (next == '-' || (next >= '0' && next <= '9')) {
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '-' || text_[at_] == '+' ||
            text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
    }
    return at_ > start;
  }
  return Null() || Bool().has_value();
}

bool TJsonCursor::Object(const std::function<bool(std::string_view key)>& member) {
  if (!Take('{')) return false;
  if (Take('}')) return true;
  // The key is kept apart: the member's own strings may use the cursor's buffer.
  std::string key;
  do {
    const std::optional<std::string_view> read = String();
    if (!read) return false;
    key.assign(*read);
    // The member must consume exactly its value; anything left over meets neither the comma nor
    // the closing brace, and the object is refused.
    if (!Take(':') || !member(key)) return false;
  } while (Take(','));
  return Take('}');
}

}  // namespace sequora
