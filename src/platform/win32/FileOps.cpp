// FileOps (Win32): renaming without replacing, the open check and the system's error texts.
#include "platform/FileOps.h"

#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

TSysError RenameNoReplace(const std::string& from, const std::string& to) {
  // No MOVEFILE_REPLACE_EXISTING: an existing target makes the call fail.
  if (MoveFileExW(ToWinPath(from).c_str(), ToWinPath(to).c_str(), 0)) return {};
  const DWORD code = GetLastError();
  return TSysError{static_cast<int>(code), SystemMessage(static_cast<int>(code))};
}

std::int32_t CheckOpen(const std::string& path) {
  constexpr std::int32_t kNotFound = 2;
  constexpr std::int32_t kCannotOpen = 103;
  const std::wstring winPath = ToWinPath(path);
  const DWORD attributes = GetFileAttributesW(winPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
        return kNotFound;
      default:
        return kCannotOpen;
    }
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  const UniqueHandle file(CreateFileW(winPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return kCannotOpen;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return static_cast<std::int32_t>(GetLastError());
  return 0;
}

std::string SystemMessage(int code) {
  wchar_t buffer[1024];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(std::size(buffer)),
                                nullptr);
  // The system's texts end in CR LF (and sometimes a blank); the caller adds its own ending.
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L' ' || buffer[length - 1] == L'\t')) {
    --length;
  }
  if (length == 0) return "Unknown error " + std::to_string(code);
  return Narrow(std::wstring_view(buffer, length));
}

}  // namespace sequora::platform
