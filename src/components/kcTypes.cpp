// kcTypes: names of the registry root keys as a stored description writes them.
#include "components/kcTypes.h"

#include <array>

namespace sequora {

namespace {
constexpr std::array<std::string_view, 6> kKeyNames = {
    "HKeyClassesRoot", "HKeyCurrentConfig", "HKeyCurrentUser",
    "HKeyDynData",     "HKeyLocalMachine",  "HKeyUsers",
};
}  // namespace

std::string_view THKEYName(THKEY key) { return kKeyNames.at(static_cast<std::size_t>(key)); }

std::optional<THKEY> THKEYFromName(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<THKEY>(i);
  }
  return std::nullopt;
}

}  // namespace sequora
