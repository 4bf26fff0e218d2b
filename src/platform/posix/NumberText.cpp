// NumberText (POSIX): LC_NUMERIC's thousands separator and digit grouping.
#include "platform/NumberText.h"

#include <clocale>
#include <cstring>

namespace sequora::platform {

// The C and POSIX locales group nothing: a program started without a locale of the user's counts
// as English.
TDigitGrouping UserDigitGrouping() {
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
      std::strcmp(name, "POSIX") == 0) {
    return TDigitGrouping{",", {3}};
  }
  const std::lconv* conventions = std::localeconv();
  TDigitGrouping grouping;
  grouping.Separator = conventions->thousands_sep ? conventions->thousands_sep : "";
  if (!grouping.Separator.empty() && conventions->grouping)
    grouping.Sizes = GroupSizesOfCForm(conventions->grouping);
  return grouping;
}

}  // namespace sequora::platform
