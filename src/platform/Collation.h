// Collation: the user's locale word-sort order of old names, as comparable byte keys.
#pragma once

#include <string>
#include <string_view>

namespace sequora::platform {

// A key whose byte order (memcmp, shorter first on a tie) is the locale's word sort of the
// UTF-8 texts: case after letters, hyphens and apostrophes weighing less, digits as characters.
std::string CollationKey(std::string_view utf8);

}  // namespace sequora::platform
