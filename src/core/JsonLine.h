// JsonLine: one line of a JSON Lines file read back: a flat object of names and plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sequora {

class TJsonLine {
 public:
  // The object on the line; nullopt for anything else (a nested value, a torn last line).
  static std::optional<TJsonLine> Parse(std::string_view line);

  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  std::optional<std::string> String(std::string_view key) const;
  std::optional<std::uint64_t> Unsigned(std::string_view key) const;
  std::optional<std::int64_t> Signed(std::string_view key) const;

 private:
  struct TValue {
    enum class TKind { Null, Bool, Number, String } Kind = TKind::Null;
    std::string Text;  // a string's text, a number's digits, "true" or "false"
  };
  const TValue* Find(std::string_view key) const;

  std::vector<std::pair<std::string, TValue>> members_;
};

}  // namespace sequora
