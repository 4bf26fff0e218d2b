// FieldInt: the reading of a naming field's text as a 32-bit integer.
#include "core/names/FieldInt.h"

namespace sequora {

std::int32_t FieldToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;

  bool negative = false;
  bool hex = false;
  if (text[i] == '-' || text[i] == '+') {
    // After a sign only decimal digits are read.
    negative = text[i] == '-';
    ++i;
  } else if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }

  // Unsigned 32-bit arithmetic: the sum wraps as the field's 32-bit value does.
  std::uint32_t value = 0;
  bool stoppedEarly = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      stoppedEarly = true;
      break;
    }
    if (hex ? value > 0x0FFFFFFFu : value > 214748364u) {
      stoppedEarly = true;
      break;
    }
    value = hex ? value * 16u + static_cast<std::uint32_t>(digit)
                : value * 10u + static_cast<std::uint32_t>(digit);
  }
  if (stoppedEarly) return static_cast<std::int32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace sequora
