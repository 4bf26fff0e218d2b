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

// Base of the program's own exceptions: whatever stops an operation. A message text, shown by
// the application's error box, and the system's code of the failure where a system call failed
// (errno or GetLastError; 0 where none did), so that the caller can tell causes apart without
// reading words.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, std::int32_t code = 0)
      : std::runtime_error(message), code_(code) {}
  std::string Message() const { return what(); }
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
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
