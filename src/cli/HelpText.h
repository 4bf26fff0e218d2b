// HelpText: what --help prints.
#pragma once

#include <string>

namespace sequora {

// The text --help prints; the man page is made from it.
std::string UsageText();

}  // namespace sequora
