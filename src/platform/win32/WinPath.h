// WinPath: a UTF-8 path as the wide text that the file calls take, long paths in \\?\ form.
#pragma once

#include <string>

namespace sequora::platform {

// Paths of kMaxPlainPath characters or more that are absolute (a drive path "C:\..." or a UNC
// path "\\server\share\...") are made full and given the \\?\ (or \\?\UNC\) prefix, which lifts
// the length limit; the prefix turns off the system's path clean-up, so the full path is made
// first. Everything else - short paths, relative and drive-relative ones ("C:photo.jpg"), paths
// already in \\?\ or \\.\ form - is passed as given. A path is never shortened.
std::wstring ToWinPath(const std::string& utf8);

inline constexpr std::size_t kMaxPlainPath = 260;

// Whether a system error code (a DWORD) says that nothing has the path or name: not found, or a
// drive, share or name that cannot exist.
bool IsNotFound(unsigned long error);

}  // namespace sequora::platform
