// FileIdentity (Win32): volume serial number and file index of an opened handle.
#include "platform/FileIdentity.h"

#include <windows.h>

#include "base/WinHandles.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

namespace {

// No access asked for: the attributes can be read even of a file another program holds, and
// backup semantics open folders too.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const std::string& path) {
  const TKernelHandle file(CreateFileW(ToWinPath(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return info;
}

}  // namespace

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
  const auto found = InformationOf(path);
  if (!found) return std::nullopt;
  const BY_HANDLE_FILE_INFORMATION& info = *found;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::int64_t size =
      folder ? 0 : static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return TFileIdentity{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, size};
}

std::uint32_t NameCount(const std::string& path) {
  const auto info = InformationOf(path);
  return info ? info->nNumberOfLinks : 0;
}

}  // namespace sequora::platform
