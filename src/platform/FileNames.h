// FileNames: the names this platform's file system keeps as given, and when two names in one
// folder are the same entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sequora::platform {

// The separator put between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether `c` separates a path's parts ('\\' and '/' on Windows, whose file calls take both).
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// Whether a path is absolute, so that it means the same from any working folder: on Windows a
// drive path ("C:\Photos", "C:/Photos") or a UNC path ("\\server\share"); on POSIX one that
// starts at the root.
constexpr bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  const bool drive = path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]);
  const bool unc = path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
  return drive || unc;
#else
  return !path.empty() && path[0] == '/';
#endif
}

// Whether the file system stores `name` exactly as given, by this platform's own rules (the
// rules every platform shares - not empty, not "." or "..", no '/' or NUL - are the caller's):
// on Windows none of < > : " \ | ? * or a control character, no trailing dot or blank, no
// reserved device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, with any extension and with
// blanks before it) and at most 255 UTF-16 units; on POSIX at most 255 bytes.
bool KeepsNameAsGiven(std::string_view name);

// Whether two names in one folder name the same entry: Windows volumes ignore case (A to Z are
// folded), POSIX names are their bytes.
bool SameFileName(std::string_view a, std::string_view b);

// A hash that names of the same entry (SameFileName) share.
std::size_t FileNameHash(std::string_view name);

// A name as a folder that ignores case sees it (TFolderTraits::IgnoresCase): its letters in one
// case, so that names of one entry there give one text ("IMG.JPG" and "img.jpg" alike). Bytes
// that are no UTF-8 stay as they are.
std::string FoldedFileName(std::string_view name);

// Whether two names differ, but only in case ("photo.JPG", "photo.jpg").
bool DifferOnlyInCase(std::string_view a, std::string_view b);

}  // namespace sequora::platform
