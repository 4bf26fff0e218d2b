// MenuText: a menu's entries as short texts a test can compare, the system's own entries by name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sequora::test {

// One text per entry: "-" for a separator; "Restore", "Move", "Size", "Minimize", "Maximize",
// "Close" and "Switch To" for the standard commands; any other entry's own text, with "[x] "
// before it when checked, " (grayed)" after it when grayed, and " > {...}" with its submenu's
// entries. The entry Wine adds to every window menu (with the separator before it) is left out,
// so the texts are those of the menu a Windows user sees.
std::vector<std::string> MenuEntries(HMENU menu);

}  // namespace sequora::test
