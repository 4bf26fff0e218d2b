// JsonWriter: JSON text appended to a string as it is made: objects and arrays with their
// commas, keys and values. One writer for every JSON the program writes (run records, the
// CLI's --json output), so escaping and numbers are made in one place.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json/JsonText.h"

namespace sequora {

// The decimal digits of an integer, appended (JSON numbers, and the columns of text tables).
template <typename T>
void AppendNumber(std::string& out, T value) {
  static_assert(std::is_integral_v<T>);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// Writes into `out`, which the caller may empty between values (a stream that sends its text
// on in pieces): the writer keeps only whether the next member needs a comma. Keys are written
// as given (they are the program's own ASCII words); strings go through AppendJsonString.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::string& out) : out_(out) {}

  TJsonWriter& BeginObject() { return Open('{'); }
  TJsonWriter& EndObject() { return Close('}'); }
  TJsonWriter& BeginArray() { return Open('['); }
  TJsonWriter& EndArray() { return Close(']'); }

  TJsonWriter& Key(std::string_view key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    comma_ = false;
    return *this;
  }
  TJsonWriter& String(std::string_view text) {
    Separate();
    AppendJsonString(out_, text);
    comma_ = true;
    return *this;
  }
  // A string, or null for an empty one.
  TJsonWriter& StringOrNull(std::string_view text) { return text.empty() ? Null() : String(text); }
  template <typename T>
  TJsonWriter& Number(T value) {
    Separate();
    AppendNumber(out_, value);
    comma_ = true;
    return *this;
  }
  TJsonWriter& Bool(bool value) { return Literal(value ? "true" : "false"); }
  TJsonWriter& Null() { return Literal("null"); }
  // Text that is JSON already (a value made earlier), written as one value.
  TJsonWriter& Raw(std::string_view json) { return Literal(json); }
  // Ends a line of JSON Lines; the next value starts a new one without a comma.
  TJsonWriter& EndLine() {
    out_ += '\n';
    comma_ = false;
    return *this;
  }

  // Shorthands for a member.
  TJsonWriter& Member(std::string_view key, std::string_view text) { return Key(key).String(text); }
  template <typename T>
  TJsonWriter& Member(std::string_view key, T value) requires std::is_integral_v<T> &&
      (!std::is_same_v<T, bool>) {
    return Key(key).Number(value);
  }

  std::string& Out() { return out_; }

 private:
  void Separate() {
    if (comma_) out_ += ',';
  }
  TJsonWriter& Open(char bracket) {
    Separate();
    out_ += bracket;
    comma_ = false;
    return *this;
  }
  TJsonWriter& Close(char bracket) {
    out_ += bracket;
    comma_ = true;
    return *this;
  }
  TJsonWriter& Literal(std::string_view text) {
    Separate();
    out_ += text;
    comma_ = true;
    return *this;
  }

  std::string& out_;
  bool comma_ = false;
};

}  // namespace sequora
