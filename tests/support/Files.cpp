// Files: writing, reading, listing and removing real files in tests, long paths included.
#include "Files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "base/WinHandles.h"
#else
#include <fstream>
#include <sstream>
#endif

namespace sequora::test {
namespace {

// Names of 255 characters in deep folders pass the 260-character limit that std::filesystem and
// the C library keep to on Windows unless the path is in its long form.
fs::path Reachable(const fs::path& path) {
#ifdef _WIN32
  return fs::path(LongForm(path));
#else
  return path;
#endif
}

}  // namespace

// The C library's streams refuse the long form on Windows, so there the files are the system's.
#ifdef _WIN32
bool TryWriteBytes(const fs::path& path, const std::string& bytes) {
  const TKernelHandle file(CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file &&
         WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::optional<std::string> ReadBytes(const fs::path& path) {
  const TKernelHandle file(CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file.Get(), block, sizeof block, &got, nullptr) && got > 0)
    bytes.append(block, got);
  return bytes;
}
#else
bool TryWriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  return file.good();
}

std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
#endif

void WriteBytes(const fs::path& path, const std::string& bytes) {
  ASSERT_TRUE(TryWriteBytes(path, bytes)) << "cannot write " << Utf8(path);
}

std::string ReadAll(const fs::path& path) { return ReadBytes(path).value_or(""); }

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(Reachable(path), error).type() != fs::file_type::not_found;
}

std::vector<TEntryName> EntriesOf(const fs::path& folder) {
  std::vector<TEntryName> entries;
  std::error_code error;
  for (fs::directory_iterator it(Reachable(folder), error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back({it->path().filename(), it->is_directory(error)});
  }
  return entries;
}

void RemoveTree(const fs::path& path) {
  std::error_code ignored;  // what could not be removed shows in the test that looks next
#ifndef _WIN32
  // A test may leave entries without permissions; the owner gets them back so they can go.
  if (fs::is_directory(fs::symlink_status(path, ignored))) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator it(path, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    ignored.clear();
  }
#endif
  fs::remove_all(Reachable(path), ignored);
}

}  // namespace sequora::test
