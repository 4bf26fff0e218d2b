// kcConst: the table of I/O result codes and their message texts.
#pragma once

#include <array>

#include "components/kcTypes.h"

namespace sequora {

// Searched from index 0 to 6 by IOErrorText.
extern const std::array<TErrorRec, 7> IOErrorTable;

}  // namespace sequora
