// FileItem: splitting a path, joining it back, and the attribute letters.
#include "core/list/FileItem.h"

#include <cstring>

#include "components/kcUtils.h"
#include "platform/FileNames.h"

namespace sequora {

TPathParts SplitPath(std::string_view path) {
#ifdef _WIN32
  std::size_t cut = path.size();
  while (cut > 0 && !IsPathDelimiter(path[cut - 1])) --cut;
#else
  // One delimiter: the C library's backward search, many bytes at a time (every path read
  // passes here, twice).
  const auto* last =
      path.empty() ? nullptr : static_cast<const char*>(::memrchr(path.data(), '/', path.size()));
  const std::size_t cut = last == nullptr ? 0 : static_cast<std::size_t>(last - path.data()) + 1;
#endif
  return {path.substr(0, cut), path.substr(cut)};
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!folder.empty() && !IsPathDelimiter(folder.back())) path += platform::kPathSeparator;
  path += name;
  return path;
}

std::string AttributeLetters(std::int32_t attributes) {
  static constexpr struct {
    std::int32_t Bit;
    char Letter;
  } kLetters[] = {{kAttrReadOnly, 'R'}, {kAttrArchive, 'A'},   {kAttrSystem, 'S'},
                  {kAttrHidden, 'H'},   {kAttrDirectory, 'D'}, {kAttrVolume, 'V'}};
  std::string letters;
  for (const auto& entry : kLetters) {
    if (attributes & entry.Bit) letters += entry.Letter;
  }
  return letters;
}

}  // namespace sequora
