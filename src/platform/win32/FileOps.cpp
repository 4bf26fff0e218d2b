// FileOps (Win32): renaming without replacing, the open check and the system's error texts.
#include "platform/FileOps.h"

#include <windows.h>

#include "base/WinHandles.h"
#include "base/Utf16.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {
namespace {

TSysError LastError() {
  const DWORD code = GetLastError();
  // Windows numbers its errors as the I/O result codes are numbered.
  return TSysError{static_cast<int>(code), static_cast<std::int32_t>(code),
                   SystemMessage(static_cast<int>(code))};
}

std::wstring NamePart(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

bool DifferOnlyInCase(const std::wstring& a, const std::wstring& b) {
  return a != b && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name the folder holds for `path` (which must not hold wildcards; a successful rename
// to it means it does not), as written on disk.
std::wstring NameOnDisk(const std::wstring& path) {
  WIN32_FIND_DATAW data{};
  const TFindHandle find(FindFirstFileW(path.c_str(), &data));
  return find ? std::wstring(data.cFileName) : std::wstring();
}

}  // namespace

TSysError RenameNoReplace(const std::string& from, const std::string& to) {
  const std::wstring source = ToWinPath(from);
  const std::wstring target = ToWinPath(to);
  // No MOVEFILE_REPLACE_EXISTING: an existing target makes the call fail.
  if (!MoveFileExW(source.c_str(), target.c_str(), 0)) return LastError();
  if (!DifferOnlyInCase(source, target)) return {};
  // A rename that changes only the case of the name ("photo.JPG" -> "photo.jpg") can be reported
  // as done while the name stays as it was (some file systems see the same file and do
  // nothing). Then the name goes through a temporary one; every step refuses to replace, and
  // the file gets its old name back if the last step fails.
  const std::wstring wanted = NamePart(target);
  if (NameOnDisk(target) == wanted) return {};
  const std::wstring temporary = target + L".sequora-" + std::to_wstring(GetCurrentProcessId());
  if (!MoveFileExW(source.c_str(), temporary.c_str(), 0)) return LastError();
  if (MoveFileExW(temporary.c_str(), target.c_str(), 0)) return {};
  const TSysError error = LastError();
  MoveFileExW(temporary.c_str(), source.c_str(), 0);
  return error;
}

std::int32_t CheckOpen(const std::string& path) {
  const std::wstring winPath = ToWinPath(path);
  const DWORD attributes = GetFileAttributesW(winPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return IsNotFound(GetLastError()) ? kIoFileNotFound : kIoFileNotOpen;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kIoOk;
  const TKernelHandle file(CreateFileW(winPath.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return kIoFileNotOpen;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return static_cast<std::int32_t>(GetLastError());
  return kIoOk;
}

bool NameExists(const std::string& path) {
  return GetFileAttributesW(ToWinPath(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
         !IsNotFound(GetLastError());
}

std::string SystemMessage(int code) {
  wchar_t buffer[1024];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(code), 0, buffer,
                                static_cast<DWORD>(std::size(buffer)), nullptr);
  // The system's texts end in CR LF (and sometimes a blank); the caller adds its own ending.
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L' ' || buffer[length - 1] == L'\t')) {
    --length;
  }
  if (length == 0) return "Unknown error " + std::to_string(code);
  return Narrow(std::wstring_view(buffer, length));
}

}  // namespace sequora::platform
