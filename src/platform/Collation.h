// Collation: the user's locale word-sort order of old names, as comparable byte keys.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sequora::platform {

// Makes the keys of many names with one collator, writing each straight after the last.
// A key's byte order (memcmp, shorter first on a tie) is the locale's word sort of the UTF-8
// texts: case after letters, hyphens and apostrophes weighing less, digits as characters. Keys
// end in a zero byte and hold no other; names that differ only in what the sort does not weigh
// can have equal keys, and their bytes then decide.
class TCollationKeys {
 public:
  TCollationKeys();
  ~TCollationKeys();
  TCollationKeys(const TCollationKeys&) = delete;
  TCollationKeys& operator=(const TCollationKeys&) = delete;

  // Appends the key of `utf8` to `out`.
  void Append(std::string_view utf8, std::string& out);

  // Where the locale gives every ASCII character one fixed weight at each level (no
  // contraction or tailoring of ASCII text, no character that the sort ignores), names of
  // ASCII characters have short keys made from a table of those weights. Short keys compare
  // with one another exactly as the keys of Append do (equal where those are equal), but never
  // with keys of Append: a caller keeps one kind for all the keys it compares.
  bool HasAsciiKeys() const;
  // Appends the short key of `name` and returns true when the table covers every byte of it;
  // else appends nothing and returns false.
  bool AppendAscii(std::string_view name, std::string& out);

 private:
  struct TCollator;
  std::shared_ptr<TCollator> collator_;
};

// One name's key followed by its bytes, so that distinct names always have distinct keys.
std::string CollationKey(std::string_view utf8);

}  // namespace sequora::platform
