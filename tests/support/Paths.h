// Paths: UTF-8 path texts and std::filesystem paths, one from the other, for the tests.
#pragma once

#include <filesystem>
#include <string>

namespace sequora::test {

namespace fs = std::filesystem;

// The platform's own separator, as a row's Folder ends in it.
inline constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

std::string Utf8(const fs::path& path);
fs::path FsPath(const std::string& utf8);

#ifdef _WIN32
// The \\?\ form of a path, absolute and with backslashes, for paths past 260 characters that
// std::filesystem keeps to the short limit for.
std::wstring LongForm(const fs::path& path);
// A path the build handed a test (a program's, the source tree's) as Windows names it: a build on
// Linux gives a Unix path, which Wine maps on Z:.
fs::path BuildPath(std::string utf8);
#endif

}  // namespace sequora::test
