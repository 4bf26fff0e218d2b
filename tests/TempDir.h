// TempDir: a fresh temporary folder per test, removed afterwards, with UTF-8 path helpers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#ifdef _WIN32
#include <process.h>
#define SEQUORA_TEST_PID _getpid()
#else
#include <unistd.h>
#define SEQUORA_TEST_PID getpid()
#endif

namespace sequora::test {

namespace fs = std::filesystem;

inline std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

class TempDir {
 public:
  // A folder no earlier run can have left behind: process ids are reused (quickly under Wine),
  // so a random part makes the name new.
  TempDir() {
    static std::atomic<int> serial{0};
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() /
              ("sequora-test-" + std::to_string(SEQUORA_TEST_PID) + "-" + std::to_string(serial++) +
               "-" + std::to_string(random()));
    } while (!fs::create_directories(path_));
  }
  ~TempDir() {
    std::error_code ignored;  // a test that failed midway may leave read-only entries behind
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
    // Tests make paths longer than 260 characters; only the long form removes those.
    fs::remove_all(fs::path(L"\\\\?\\" + path_.wstring()), ignored);
#else
    fs::remove_all(path_, ignored);
#endif
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Path() const { return path_; }
  // The UTF-8 path of `name` inside the folder, with the platform's separator.
  std::string operator/(const std::string& name) const { return Utf8(path_ / FsPath(name)); }
  // The folder's own path, ending in the platform's separator (as a row's Folder does).
  std::string FolderText() const { return Utf8(path_ / ""); }

  std::string Write(const std::string& name, const std::string& content = {}) const {
    const fs::path file = path_ / FsPath(name).make_preferred();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return Utf8(file);
  }

 private:
  fs::path path_;
};

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sequora::test
