// JsonLine: one line of a JSON Lines file read back: a flat object of names and plain values.
#include "core/JsonLine.h"

#include <cctype>
#include <charconv>

#include "core/Utf8Text.h"

namespace sequora {

namespace {

// Turns one line of text into a list of name and value pairs in a single left-to-right pass, then
// answers typed lookups on it. Parse drives a cursor whose token calls skip blanks, then either
// consume what was asked for or report no match; a mismatch Parse cannot resolve drops the whole
// line, so no half-read object gets out. Numbers stay as their characters until Unsigned or Signed
// converts them, so 64-bit values lose no digits and the range is checked against the type asked
// for.
class TReader {
 public:
  explicit TReader(std::string_view text) : text_(text) {}

  // A carriage return counts as blank, so a line cut from a CRLF file still parses; a line feed
  // does not.
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }
  // The '\0' given at the end starts no value, so Parse then falls through to its failure branch.
  char Peek() {
    SkipBlanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // No boundary is checked after the word: for "trueish" this succeeds, and Parse fails at the
  // missing comma or brace.
  bool Word(std::string_view word) {
    SkipBlanks();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
      // refused here as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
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

  // Only gathers the characters a number may hold; a malformed run such as "1-2" is refused later,
  // by Unsigned or Signed.
  std::optional<std::string> Number() {
    SkipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
            text_[at_] == '+' || text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
    }
    if (at_ == start) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
  }

 private:
  std::optional<char32_t> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
    // The end check refuses a partial match such as "12g4", where from_chars succeeds after two
    // digits.
    if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
    at_ += 4;
    return static_cast<char32_t>(value);
  }
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<TJsonLine> TJsonLine::Parse(std::string_view line) {
  TReader reader(line);
  TJsonLine object;
  if (!reader.Take('{')) return std::nullopt;
  if (!reader.Take('}')) {
    // A comma demands another key, so a trailing comma fails when String meets the brace.
    do {
      auto key = reader.String();
      if (!key || !reader.Take(':')) return std::nullopt;
      TValue value;
      const char next = reader.Peek();
      if (next == '"') {
        auto text = reader.String();
        if (!text) return std::nullopt;
        value = {TValue::TKind::String, std::move(*text)};
      } else if (reader.Word("true")) {
        value = {TValue::TKind::Bool, "true"};
      } else if (reader.Word("false")) {
        value = {TValue::TKind::Bool, "false"};
      } else if (reader.Word("null")) {
        value = {TValue::TKind::Null, {}};
      } else if (auto number = reader.Number()) {
        value = {TValue::TKind::Number, std::move(*number)};
      } else {
        return std::nullopt;
      }
      object.members_.emplace_back(std::move(*key), std::move(value));
    } while (reader.Take(','));
    if (!reader.Take('}')) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  return object;
}

// The first of duplicate names wins: {"a":1,"a":2} gives 1.
const TJsonLine::TValue* TJsonLine::Find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<std::string> TJsonLine::String(std::string_view key) const {
  const TValue* value = Find(key);
  if (!value || value->Kind != TValue::TKind::String) return std::nullopt;
  return value->Text;
}

std::optional<std::uint64_t> TJsonLine::Unsigned(std::string_view key) const {
  const TValue* value = Find(key);
  if (!value || value->Kind != TValue::TKind::Number) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] =
      std::from_chars(value->Text.data(), value->Text.data() + value->Text.size(), number);
  // Text left over means no value: "1.5" stops at the dot. "-1" and anything above 2^64 - 1 fail
  // too.
  if (error != std::errc() || end != value->Text.data() + value->Text.size()) return std::nullopt;
  return number;
}

// Takes a minus sign, unlike Unsigned, but 9223372036854775808 is out of range here.
std::optional<std::int64_t> TJsonLine::Signed(std::string_view key) const {
  const TValue* value = Find(key);
  if (!value || value->Kind != TValue::TKind::Number) return std::nullopt;
  std::int64_t number = 0;
  const auto [end, error] =
      std::from_chars(value->Text.data(), value->Text.data() + value->Text.size(), number);
  if (error != std::errc() || end != value->Text.data() + value->Text.size()) return std::nullopt;
  return number;
}

}  // namespace sequora
