// Json: a strict reader of one JSON document and a UTF-8 check, enough to read back what a
// program writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sequora::test {

// Whether the text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
  bool Flag = false;
  double Number = 0;
  std::string Text;
  std::vector<TJson> Items;
  std::vector<std::pair<std::string, TJson>> Members;  // in the order written

  bool IsNull() const { return Kind == TKind::Null; }
  // The member of that name; a missing member fails the current test and reads as null.
  const TJson& operator[](std::string_view key) const;
  std::vector<std::string> Keys() const;
};

// The one value of the text, with nothing but white space after it; nullopt when the text is
// not exactly that.
std::optional<TJson> ReadJsonDocument(std::string_view text);

}  // namespace sequora::test
