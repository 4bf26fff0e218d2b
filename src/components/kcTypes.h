// kcTypes: the component library's shared types: registry root keys, I/O error records, exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sequora {

// The six predefined registry root keys, in alphabetical order (not the order of their handles).
enum class THKEY : std::uint8_t {
  HKeyClassesRoot = 0,
  HKeyCurrentConfig = 1,
  HKeyCurrentUser = 2,
  HKeyDynData = 3,
  HKeyLocalMachine = 4,
  HKeyUsers = 5,
};

// The member's name as a stored description holds it ("HKeyCurrentUser"), and back.
std::string_view THKEYName(THKEY key);
std::optional<THKEY> THKEYFromName(std::string_view name);

// An I/O result code and the message shown for it.
struct TErrorRec {
  std::int32_t Code;
  std::string Text;
};

// Base of the program's own exceptions: a message text, shown by the application's error box.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string Message() const { return what(); }
};

class TDuplicateComponentError : public Exception {
 public:
  using Exception::Exception;
};

class TNonFormOwnerError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace sequora
