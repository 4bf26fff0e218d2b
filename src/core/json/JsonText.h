// JsonText: JSON string literals from file-name bytes, always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sequora {

// Appends `text` as a quoted JSON string (RFC 8259 escapes). Bytes that do not form valid UTF-8
// (a Linux file name may hold any bytes) become U+FFFD, one per byte, so the output stays valid.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace sequora
