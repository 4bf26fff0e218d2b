// FieldInt: how a naming field's text becomes a 32-bit integer, well-formed or not.
#pragma once

#include <cstdint>
#include <string_view>

namespace sequora {

// Empty or blank text gives 0; a sign, then "$", "x", "X" or "0x" for hexadecimal, then digits
// up to the first non-digit. Reading stops early past 214748364 (decimal) or 0xFFFFFFF (hex);
// the sum wraps at 32 bits. A text read to its end gives the (signed) value; a text whose
// reading stopped early gives the value of the digits read so far, without the sign.
std::int32_t FieldToInt(std::string_view text);

}  // namespace sequora
