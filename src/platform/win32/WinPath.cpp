// WinPath: a UTF-8 path as the wide text that the file calls take, long paths in \\?\ form.
#include "platform/win32/WinPath.h"

#include <windows.h>

#include "base/Utf16.h"

namespace sequora::platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDrivePath(const std::wstring& path) {
  return path.size() >= 3 &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
         path[1] == L':' && IsSeparator(path[2]);
}

bool IsUncPath(const std::wstring& path) {
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != L'?' &&
         path[2] != L'.';
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

}  // namespace

std::wstring ToWinPath(const std::string& utf8) {
  std::wstring path = Widen(utf8);
  if (path.size() < kMaxPlainPath) return path;
  const bool unc = IsUncPath(path);
  if (!unc && !IsDrivePath(path)) return path;
  std::wstring full = FullPath(path);
  if (full.empty()) return path;
  // A trailing separator says "a folder"; keep it should the clean-up have dropped it.
  if (IsSeparator(path.back()) && !IsSeparator(full.back())) full += L'\\';
  if (unc) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool IsNotFound(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return true;
    default: return false;
  }
}

}  // namespace sequora::platform
