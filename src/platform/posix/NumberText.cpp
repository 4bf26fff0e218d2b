// NumberText (POSIX): LC_NUMERIC's thousands separator and digit grouping.
#include "platform/NumberText.h"

#include <climits>
#include <clocale>
#include <cstring>

namespace sequora::platform {

// localeconv's grouping lists the sizes from the right, one char each: the end of the list makes
// the last repeat, and CHAR_MAX (or a negative size) ends the grouping.
TDigitGrouping UserDigitGrouping() {
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
      std::strcmp(name, "POSIX") == 0) {
    return TDigitGrouping{",", {3}};
  }
  const std::lconv* conventions = std::localeconv();
  TDigitGrouping grouping;
  grouping.Separator = conventions->thousands_sep ? conventions->thousands_sep : "";
  for (const char* size = conventions->grouping; size && *size; ++size) {
    if (*size == CHAR_MAX || *size < 0) {
      grouping.Sizes.push_back(0);
      break;
    }
    grouping.Sizes.push_back(*size);
  }
  if (grouping.Separator.empty()) grouping.Sizes.clear();
  return grouping;
}

}  // namespace sequora::platform
