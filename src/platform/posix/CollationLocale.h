// CollationLocale: which ICU locale the old-name collator uses.
#pragma once

#include <string>
#include <string_view>

namespace sequora::platform {

// The ICU locale for a POSIX locale name as setlocale reports it: "de_DE.UTF-8@euro" -> "de_DE";
// "C", "POSIX", "C.UTF-8" and "" -> "root", the language-neutral order.
std::string IcuLocaleFromPosix(std::string_view posixName);

// Makes the collator use `icuLocale` whatever LC_COLLATE says (ICU carries its own locale data,
// so this works on machines without that system locale); an empty name goes back to LC_COLLATE.
void SetCollationLocale(std::string icuLocale);

}  // namespace sequora::platform
