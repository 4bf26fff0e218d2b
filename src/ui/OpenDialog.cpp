// OpenDialog: the system's open-file dialog for picking several existing files.
#include "ui/OpenDialog.h"

#include <commdlg.h>

#include <string_view>

#include "base/Utf16.h"

namespace sequora::ui {

// Shows the system's open dialog and turns its single selection buffer into full paths.
// RunOpenDialog lends a zeroed buffer to the system call, then passes it to OpenDialogPaths for
// splitting. One string is already a full path, while several are a folder followed by bare names:
// C:\a, x.txt and y.txt give C:\a\x.txt and C:\a\y.txt.
std::vector<std::string> OpenDialogPaths(const wchar_t* buffer, size_t length) {
  // The buffer holds NUL-terminated strings ending with an empty one.
  std::vector<std::wstring_view> parts;
  size_t pos = 0;
  while (pos < length && buffer[pos] != L'\0') {
    size_t end = pos;
    while (end < length && buffer[end] != L'\0') ++end;
    parts.emplace_back(buffer + pos, end - pos);
    pos = end + 1;
  }
  std::vector<std::string> paths;
  if (parts.empty()) return paths;
  if (parts.size() == 1) {
    paths.push_back(Narrow(parts.front()));
    return paths;
  }
  std::wstring folder(parts.front());
  // A drive's root, such as C:\, already ends in the separator.
  if (folder.back() != L'\\') folder += L'\\';
  for (size_t i = 1; i < parts.size(); ++i)
    paths.push_back(Narrow(folder + std::wstring(parts[i])));
  return paths;
}

std::optional<std::vector<std::string>> RunOpenDialog(HWND owner) {
  std::wstring buffer(kOpenDialogBufferChars + 2, L'\0');
  static const wchar_t kFilter[] = L"Any File (*.*)\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kOpenDialogBufferChars;
  ofn.lpstrDefExt = L"*.*";
  // OFN_EXPLORER makes a multiple selection come back separated by NULs, which OpenDialogPaths
  // relies on; the old-style dialog separates names with spaces.
  ofn.Flags =
      OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return OpenDialogPaths(buffer.data(), kOpenDialogBufferChars);
}

}  // namespace sequora::ui
