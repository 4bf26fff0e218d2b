// Utf16: UTF-8 <-> UTF-16 at the Windows boundary (invalid UTF-8 becomes U+FFFD).
#pragma once

#include <string>
#include <string_view>

namespace sequora {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace sequora
