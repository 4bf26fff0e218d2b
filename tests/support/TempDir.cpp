// TempDir: a fresh temporary folder per test, removed with its contents afterwards.
#include "TempDir.h"

#include <atomic>
#include <random>

#include "Files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace sequora::test {

TempDir::TempDir() {
  // Process ids are reused (quickly under Wine), so a random part makes the name one that no
  // earlier run can have left behind.
  static std::atomic<int> serial{0};
#ifdef _WIN32
  const int pid = _getpid();
#else
  const int pid = static_cast<int>(::getpid());
#endif
  std::random_device random;
  do {
    path_ = fs::temp_directory_path() / ("sequora-test-" + std::to_string(pid) + "-" +
                                         std::to_string(serial++) + "-" + std::to_string(random()));
  } while (!fs::create_directories(path_));
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::operator/(const std::string& name) const { return Utf8(path_ / FsPath(name)); }

std::string TempDir::FolderText() const { return Utf8(path_ / ""); }

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const fs::path file = path_ / FsPath(name).make_preferred();
  fs::create_directories(file.parent_path());
  WriteBytes(file, content);
  return Utf8(file);
}

std::string TempDir::MakeDir(const std::string& name) const {
  const fs::path folder = path_ / FsPath(name).make_preferred();
  fs::create_directories(folder);
  return Utf8(folder);
}

ScopedWorkingFolder::ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
  fs::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code ignored;  // the folder before may be gone; the next test sets its own
  fs::current_path(previous_, ignored);
}

}  // namespace sequora::test
