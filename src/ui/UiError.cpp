// UiError: the window library's failures, with the system's code.
#include "ui/UiError.h"

#include <windows.h>

namespace sequora::ui {

void ThrowLastError(const std::string& what) {
  const DWORD code = GetLastError();
  throw TUiError(what, static_cast<std::int32_t>(code));
}

}  // namespace sequora::ui
