// OpenDialog: the system's open-file dialog for picking several existing files.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace sequora::ui {

// Characters the dialog may fill with the selected names.
inline constexpr DWORD kOpenDialogBufferChars = 65519;

// The full paths of a filled selection buffer, in the dialog's order: one path for a single
// selection; else the folder, then each name joined to it with a '\' unless it ends in one.
std::vector<std::string> OpenDialogPaths(const wchar_t* buffer, size_t length);

// Shows the dialog modally; the selected paths, or nothing when the user cancels (or the
// selection does not fit the buffer).
std::optional<std::vector<std::string>> RunOpenDialog(HWND owner);

}  // namespace sequora::ui
