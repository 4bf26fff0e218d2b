// FileItem: a path split into folder and name, joined back, and the attribute letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileFacts.h"
#include "platform/LocalTime.h"

namespace sequora {

// The time and the attribute bits are the file system's facts, defined where they are read.
using platform::kAttrArchive;
using platform::kAttrDirectory;
using platform::kAttrHidden;
using platform::kAttrReadOnly;
using platform::kAttrSystem;
using platform::kAttrVolume;
using platform::TLocalTime;

inline constexpr std::int32_t kImageDocument = 0;
inline constexpr std::int32_t kImageFolder = 3;

// A path split at its last delimiter: Folder keeps the delimiter, Name is what follows.
struct TPathParts {
  std::string_view Folder;
  std::string_view Name;
};
TPathParts SplitPath(std::string_view path);

// The path of `name` inside `folder` as the row's facts were read: nothing is added after an
// empty folder (relative to the working folder) or after a folder that already ends in a
// delimiter (so "C:" stays drive-relative); otherwise the platform's separator is added.
std::string JoinPath(std::string_view folder, std::string_view name);

// Letters for the set bits in the order R A S H D V.
std::string AttributeLetters(std::int32_t attributes);

}  // namespace sequora
