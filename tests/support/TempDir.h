// TempDir: a fresh temporary folder per test, removed with its contents afterwards.
#pragma once

#include <string>

#include "Paths.h"

namespace sequora::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Path() const { return path_; }
  // The UTF-8 path of `name` inside the folder, with the platform's separator.
  std::string operator/(const std::string& name) const;
  // The folder's own path, ending in the platform's separator (as a row's Folder does).
  std::string FolderText() const;

  // Writes a file (its folders made first) and returns its UTF-8 path.
  std::string Write(const std::string& name, const std::string& content = {}) const;
  // Makes a folder and returns its UTF-8 path.
  std::string MakeDir(const std::string& name) const;

 private:
  fs::path path_;
};

// Changes the working folder for one scope and goes back to the one before.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  fs::path previous_;
};

}  // namespace sequora::test
