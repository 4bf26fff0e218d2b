// kcUtils: substring search, the name of a path without its extension, I/O error texts.
#include "components/kcUtils.h"

#include "components/kcConst.h"

namespace sequora {

int PosText(std::string_view sought, std::string_view searched) {
  if (sought.empty() || searched.empty()) return 0;
  // The position is zero-based here, so one is added to leave 0 free for "not found": seeking "b"
  // in "abc" finds 1 and returns 2.
  const auto at = searched.find(sought);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string ExtractNameOnly(std::string_view path) { return std::string(NameOnlyOf(path)); }

std::string_view NameOnlyOf(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathDelimiter(path[start - 1])) --start;
  const std::string_view name = path.substr(start);
  const auto dot = name.rfind('.');
  // The length counts the last dot, so "a.tar.gz" gives 3 and leaves "a.tar", while ".profile"
  // gives 8, its whole size, and comes out empty on the next line.
  const std::size_t extLength = dot == std::string_view::npos ? 0 : name.size() - dot;
  if (name.empty() || name.size() <= extLength) return {};
  return name.substr(0, name.size() - extLength);
}

std::string IOErrorText(std::int32_t code) {
  for (const TErrorRec& rec : IOErrorTable) {
    if (rec.Code == code) return rec.Text;
  }
  return "I/O error " + std::to_string(code);
}

}  // namespace sequora
