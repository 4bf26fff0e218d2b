// JsonCursor: reads JSON text value by value, without building a tree: the run records read
// back with it, line by line, however long or damaged a line is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sequora {

class TJsonCursor {
 public:
  explicit TJsonCursor(std::string_view text) : text_(text) {}

  // Takes `c` after any blanks; false (taking nothing) when something else comes.
  bool Take(char c);
  // The next character after any blanks; '\0' at the end.
  char Peek();
  // Nothing but blanks is left.
  bool AtEnd();
  bool Null();
  std::optional<bool> Bool();
  // A whole number that fits; anything else (a fraction, an exponent, too many digits) is none.
  std::optional<std::uint64_t> Unsigned();
  std::optional<std::int64_t> Signed();
  // A string, its escapes undone; none when there is none or it is broken. Text that is not
  // valid UTF-8 is taken as it stands. The view lies in the text itself when the string has no
  // escapes, else in the cursor: it holds until the cursor's next String (or Skip, or Object).
  std::optional<std::string_view> String();
  // Any one value, nested ones included up to a small depth; false when there is none.
  bool Skip();

  // The members of an object: `member(key)` reads each member's value (and must, or Skip it);
  // false when the text is no object or `member` refused one.
  bool Object(const std::function<bool(std::string_view key)>& member);

 private:
  bool SkipAt(int depth);
  void SkipBlanks();
  std::optional<char32_t> Hex4();

  std::string_view text_;
  std::size_t at_ = 0;
  std::string unescaped_;  // the last string that had escapes, with them undone
};

}  // namespace sequora
