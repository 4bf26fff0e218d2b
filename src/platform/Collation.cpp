// Collation: what the word-sort keys of both platforms give alike.
#include "platform/Collation.h"

namespace sequora::platform {

std::string CollationKey(std::string_view utf8) {
  std::string key;
  TCollationKeys().Append(utf8, key);
  // The bytes, not the text the collator sees, break the tie: bytes that are not UTF-8 (all
  // alike to Windows' collator, which widens them to U+FFFD) still make distinct names distinct.
  key.append(utf8);
  return key;
}

}  // namespace sequora::platform
