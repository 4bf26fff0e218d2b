// StateFiles: the user's own folder for the program's state, and files in it that are written
// durably (on the disk, not only in the system's cache, before the call returns).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UniqueHandle.h"

namespace sequora::platform {

// The folder of the run journals, made with its parents when missing, readable by the user
// alone: %LOCALAPPDATA%\Sequora\runs on Windows; $XDG_STATE_HOME/sequora/runs on POSIX, or
// ~/.local/state/sequora/runs when XDG_STATE_HOME is unset or not absolute. On failure nullopt
// and `error` says why.
std::optional<std::string> RunsFolder(std::string& error);

// A new file that only this user can read, written by appending; each Sync puts what was
// appended on the disk, the folder's entry for the file too (the first time).
class TDurableFile {
 public:
  // Makes the file; fails when it exists already.
  static std::optional<TDurableFile> Create(const std::string& path, std::string& error);
  // Opens an existing file to append to it.
  static std::optional<TDurableFile> OpenForAppend(const std::string& path, std::string& error);

  bool Append(std::string_view bytes, std::string& error);
  bool Sync(std::string& error);

 private:
  struct THandleTraits {
#ifdef _WIN32
    using Type = void*;
    static void* Invalid() { return nullptr; }
    static void Close(void* handle);
#else
    using Type = int;
    static constexpr int Invalid() { return -1; }
    static void Close(int fd);
#endif
  };
  TUniqueHandle<THandleTraits> file_;
  std::string path_;
  bool folderSynced_ = false;
};

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The names of the regular files in a folder, in no particular order.
std::vector<std::string> FileNamesIn(const std::string& folder);

// A folder's text as an absolute path (a relative one is taken from the working folder), so
// that a record of it means the same from anywhere; the text as it was when that fails.
std::string AbsoluteFolder(const std::string& folder);

// Removes a file's name; false when the system refuses.
bool RemoveFile(const std::string& path);

}  // namespace sequora::platform
