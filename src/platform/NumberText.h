// NumberText: whole numbers as people read them, their digits grouped as the user's locale
// groups them ("5,000" in English, "5.000" in German, "12,34,567" in Hindi).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sequora::platform {

// How a locale groups the digits of a whole number, from the right: the first size is the group
// nearest the end, and the last size repeats; a size of 0 ends the grouping (the digits to its
// left stay together). No sizes: no grouping.
struct TDigitGrouping {
  std::string Separator;  // UTF-8 on Windows, the locale's own bytes on POSIX
  std::vector<int> Sizes;
};

// The sizes as a locale states them, in the two forms there are. Windows' LOCALE_SGROUPING lists
// them from the right ("3;0", "3;2;0"): a trailing 0 makes the size before it repeat, and without
// one the last group takes all the digits left ("3": 123456,789). The C library's localeconv()
// lists them one char each: the end of the list (a 0) makes the last repeat, and CHAR_MAX (or a
// negative size) ends the grouping.
std::vector<int> GroupSizesOfWindowsForm(std::string_view text);
std::vector<int> GroupSizesOfCForm(std::string_view sizes);

// The user's grouping: on Windows the user's locale's thousands separator and grouping; on POSIX
// LC_NUMERIC's, where a locale is set at all (the C and POSIX locales, which group nothing, are
// taken as English: groups of three and a comma).
TDigitGrouping UserDigitGrouping();

std::string GroupedNumber(std::uint64_t value, const TDigitGrouping& grouping);
// The same in the user's grouping.
std::string GroupedNumber(std::uint64_t value);

}  // namespace sequora::platform
