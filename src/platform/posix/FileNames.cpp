// FileNames (POSIX): a name is any bytes but '/' and NUL, up to 255 of them, compared exactly.
#include "platform/FileNames.h"

#include <functional>
#include <string_view>

namespace sequora::platform {

bool KeepsNameAsGiven(std::string_view name) { return name.size() <= 255; }

bool SameFileName(std::string_view a, std::string_view b) { return a == b; }

std::size_t FileNameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace sequora::platform
