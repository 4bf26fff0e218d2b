// MenuText: a menu's entries as short texts a test can compare, the system's own entries by name.
#include "MenuText.h"

#include "base/Utf16.h"

namespace sequora::test {

namespace {

// Walks a menu by position and turns its entries into strings, calling itself for a submenu so
// that the nested entries end up inside the parent's text. An entry without a submenu is first
// looked up by command id, and its own text is read only when that lookup gives nothing.
constexpr UINT kWineAbout = 0xF141;  // Wine's "About Wine", after a separator

std::string StandardName(UINT id) {
  switch (id) {
    case SC_RESTORE: return "Restore";
    case SC_MOVE: return "Move";
    case SC_SIZE: return "Size";
    case SC_MINIMIZE: return "Minimize";
    case SC_MAXIMIZE: return "Maximize";
    case SC_CLOSE: return "Close";
    case SC_TASKLIST: return "Switch To";
    default: return {};
  }
}

}  // namespace

std::vector<std::string> MenuEntries(HMENU menu) {
  std::vector<std::string> entries;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
    if (item.wID == kWineAbout && !item.hSubMenu) {
      // The separator was pushed on the turn before, so it is taken back here: "Close", "-" and
      // then this id leave just "Close".
      if (!entries.empty() && entries.back() == "-") entries.pop_back();
      continue;
    }
    if (item.fType & MFT_SEPARATOR) {
      entries.push_back("-");
      continue;
    }
    std::string text = item.hSubMenu ? std::string() : StandardName(item.wID);
    if (text.empty()) {
      wchar_t buffer[256] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), buffer, 256, MF_BYPOSITION);
      text = Narrow(buffer);
      // Marks are added only to an entry's own text, so a grayed Restore still reads "Restore"
      // whatever state the window is in.
      if (item.fState & MFS_CHECKED) text = "[x] " + text;
      if (item.fState & MFS_GRAYED) text += " (grayed)";
    }
    if (item.hSubMenu) {
      text += " > {";
      const std::vector<std::string> sub = MenuEntries(item.hSubMenu);
      for (std::size_t k = 0; k < sub.size(); ++k) text += (k ? ", " : "") + sub[k];
      text += "}";
    }
    entries.push_back(text);
  }
  return entries;
}

}  // namespace sequora::test
