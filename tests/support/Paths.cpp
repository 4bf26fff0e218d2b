// Paths: UTF-8 path texts and std::filesystem paths, one from the other, for the tests.
#include "Paths.h"

#include <algorithm>

namespace sequora::test {

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifdef _WIN32
std::wstring LongForm(const fs::path& path) {
  if (path.native().starts_with(L"\\\\?\\")) return path.native();
  std::wstring text = fs::absolute(path).wstring();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return L"\\\\?\\" + text;
}

fs::path BuildPath(std::string utf8) {
  if (!utf8.empty() && utf8[0] == '/') {
    std::replace(utf8.begin(), utf8.end(), '/', '\\');
    utf8 = "Z:" + utf8;
  }
  return FsPath(utf8);
}
#endif

}  // namespace sequora::test
