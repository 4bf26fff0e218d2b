// NumberText: a whole number's digits grouped by a locale's rule.
#include "platform/NumberText.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace sequora::platform {

// Writes whole numbers with their digits grouped. The two parsers below turn a locale's Windows or
// C form into one list of sizes, and this function cuts the digits by that list from the right,
// then joins the groups in reverse.
std::string GroupedNumber(std::uint64_t value, const TDigitGrouping& grouping) {
  const std::string digits = std::to_string(value);
  // The groups from the right, then put together from the left.
  std::vector<std::string_view> groups;
  std::string_view rest = digits;
  std::size_t next = 0;
  while (!rest.empty()) {
    const int size = grouping.Sizes.empty() ? 0 : grouping.Sizes[next];
    // An exact fit ends here too, so 123 with size 3 gets no leading separator.
    if (size <= 0 || static_cast<std::size_t>(size) >= rest.size()) {
      groups.push_back(rest);
      break;
    }
    groups.push_back(rest.substr(rest.size() - static_cast<std::size_t>(size)));
    rest.remove_suffix(static_cast<std::size_t>(size));
    // Stays on the last size: 1234567 with {3, 2} gives 567, 34, 12. An empty list has already
    // left the loop, so the subtraction cannot wrap.
    next = std::min(next + 1, grouping.Sizes.size() - 1);
  }
  std::string text;
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if (group != groups.rbegin()) text += grouping.Separator;
    text += *group;
  }
  return text;
}

std::string GroupedNumber(std::uint64_t value) { return GroupedNumber(value, UserDigitGrouping()); }

std::vector<int> GroupSizesOfWindowsForm(std::string_view text) {
  std::vector<int> sizes;
  for (const char c : text) {
    if (c >= '0' && c <= '9') sizes.push_back(c - '0');
  }
  // "3;2;0" becomes {3, 2}, and "3" becomes {3, 0}. A lone "0" becomes {0, 0}, which groups
  // nothing.
  if (sizes.size() > 1 && sizes.back() == 0) {
    sizes.pop_back();
  } else if (!sizes.empty()) {
    sizes.push_back(0);
  }
  return sizes;
}

std::vector<int> GroupSizesOfCForm(std::string_view sizes) {
  std::vector<int> result;
  for (const char size : sizes) {
    if (size == 0) break;  // the C library's own end of the list
    if (size == CHAR_MAX || size < 0) {
      // The 0 makes GroupedNumber keep all remaining digits together.
      result.push_back(0);
      break;
    }
    result.push_back(size);
  }
  return result;
}

}  // namespace sequora::platform
