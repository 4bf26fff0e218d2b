// FileItem: splitting a path, joining it back, attribute letters and reading an entry's facts.
#include "core/FileItem.h"

#include "components/kcUtils.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"

namespace sequora {

TPathParts SplitPath(std::string_view path) {
  std::size_t cut = path.size();
  while (cut > 0 && !IsPathDelimiter(path[cut - 1])) --cut;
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

TFileItem ReadFileItem(const std::string& path) {
  TFileItem item;
  const TPathParts parts = SplitPath(path);
  item.OldName = std::string(parts.Name);
  item.NewName = item.OldName;
  item.Folder = std::string(parts.Folder);

  const platform::TFileFacts facts = platform::ReadFileFacts(path);
  item.Attributes = facts.Attributes;
  // Attributes that cannot be read (-1) have the directory bit too: such a path looks like a
  // folder, with no size and no time.
  if (item.Attributes & kAttrDirectory) {
    item.ImageIndex = kImageFolder;
    return item;
  }
  item.ImageIndex = kImageDocument;
  item.Time = facts.Time;
  item.ReadError = facts.ReadError ? 1 : 0;
  item.Size = facts.ReadError ? 0 : facts.Size;
  return item;
}

}  // namespace sequora
