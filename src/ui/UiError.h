// UiError: what stops the window library: a window, window class, control or menu the system
// would not make, or a form asked to show modally twice.
#pragma once

#include <string>

#include "components/kcTypes.h"

namespace sequora::ui {

// Carries the system's code (GetLastError) where a system call refused.
class TUiError : public Exception {
 public:
  using Exception::Exception;
};

// Throws TUiError with `what` and the code the system gave for the call that just failed. Call
// it right after that call: any other call may set the code again.
[[noreturn]] void ThrowLastError(const std::string& what);

}  // namespace sequora::ui
