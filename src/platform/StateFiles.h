// StateFiles: the user's own folder for the program's state, files in it written durably (on
// the disk, not only in the system's cache, when Sync returns) and read back in pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UniqueHandle.h"
#include "components/kcTypes.h"

namespace sequora::platform {

// A state folder or file could not be made, written or read, or is not the user's own; the
// message says which and why, and Code() is the system's code where a system call failed (0 for
// a folder or file refused for what it is). It stops what was asked for (a run, an undo, a
// listing).
class TStateFileError : public Exception {
 public:
  using Exception::Exception;
};

// The folder of the run records, made with its parents when missing, readable by the user
// alone: %LOCALAPPDATA%\Sequora\runs on Windows; $XDG_STATE_HOME/sequora/runs on POSIX, or
// ~/.local/state/sequora/runs when XDG_STATE_HOME is unset or not absolute. Our own folders in
// it (sequora and runs) must belong to the user and be writable by nobody else: anyone who
// could write there could change what an undo renames. Throws TStateFileError.
std::string RunsFolder();

// The same folder when it is there, looked at as RunsFolder looks at it but never made: none
// before the first run has been recorded (looking for something to undo or list leaves no
// folder behind). Throws TStateFileError for a folder that is not the user's own.
std::optional<std::string> ExistingRunsFolder();

// The handle of a state file. Closed by the backend.
struct TStateFileTraits {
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

// A file that only this user can read, written by appending. Sync puts what was appended on the
// disk, and the first time also the folder's entry for the file. Every failure throws
// TStateFileError.
class TDurableFile {
 public:
  // Makes the file; fails when it exists already.
  static TDurableFile Create(const std::string& path);
  // Opens an existing file of the user's own (see RunsFolder) to append to it.
  static TDurableFile OpenForAppend(const std::string& path);

  void Append(std::string_view bytes);
  void Sync();
  const std::string& Path() const { return path_; }

 private:
  TUniqueHandle<TStateFileTraits> file_;
  std::string path_;
  bool folderSynced_ = false;
};

// A state file read in pieces, so that no file is ever held whole. Open refuses a file that is
// not the user's own (owned by another user, or writable by others). Throws TStateFileError.
class TFileReader {
 public:
  static TFileReader Open(const std::string& path);
  // Up to `size` bytes into `buffer`; 0 at the end of the file.
  std::size_t Read(char* buffer, std::size_t size);
  std::int64_t Size() const { return size_; }
  void Seek(std::int64_t offset);
  const std::string& Path() const { return path_; }

 private:
  TUniqueHandle<TStateFileTraits> file_;
  std::string path_;
  std::int64_t size_ = 0;
};

// A regular file of a state folder: its name and length, -1 where the listing does not give it
// (FileLength looks it up).
struct TStateFileEntry {
  std::string Name;
  std::int64_t Size = -1;
};

// The regular files in a folder, in no particular order. Where the system's listing tells a
// file's kind but not its length (POSIX), the length is left to FileLength: a stat of every
// file is a system call each, which most callers never need.
std::vector<TStateFileEntry> FilesIn(const std::string& folder);

// The length of the file at `path`; -1 when it cannot be looked at (gone meanwhile).
std::int64_t FileLength(const std::string& path);

// A folder's text as an absolute path (a relative one is taken from the working folder), so
// that a record of it means the same from anywhere; the text as it was when that fails.
std::string AbsoluteFolder(const std::string& folder);

// Removes a file's name; false when the system refuses.
bool RemoveFile(const std::string& path);

}  // namespace sequora::platform
