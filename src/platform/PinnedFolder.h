// PinnedFolder: a folder held open from the moment the plan reads it, and every file operation
// the list and the renaming run make inside it, by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/UniqueHandle.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"

namespace sequora::platform {

// Which file or folder this is, whatever path leads to it: device and inode on POSIX, volume
// serial number and file ID on Windows. All zero when unknown.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Index = 0;
  bool Known() const { return Device != 0 || Index != 0; }
  bool operator==(const TFileIdentity&) const = default;
};

// The facts of one entry as the list keeps them. The time stays the file system's stamp (made
// local when it is shown), and the open check's answer is taken from the same look.
struct TEntryFacts {
  std::int32_t Attributes = -1;  // Windows attribute bits; -1 when they cannot be read
  std::int64_t Size = 0;         // of a readable file; else 0
  std::int64_t Stamp = 0;        // last write: seconds since 1970 (POSIX), FILETIME (Windows)
  bool HasTime = false;          // false for a folder and for what cannot be read
  bool ReadError = false;        // a file that cannot be opened for reading or sized
  std::int32_t Access = 0;       // what CheckOpen would say: kIoOk, kIoFileNotFound, kIoFileNotOpen
  TFileIdentity Identity;        // of the name itself (a link, not its target)
};

// Which file a name holds now, as far as a record of a run needs to tell whether it is still
// the file the run renamed: its identity (of the name itself, a link not followed), its length
// (0 for a folder) and how many names (hard links) it has.
struct TNameIdentity {
  TFileIdentity Identity;
  std::int64_t Size = 0;
  std::uint32_t Names = 1;
  bool IsFolder = false;
};

// The local time of a stamp of TEntryFacts; none when the system cannot express it.
std::optional<TLocalTime> LocalTimeOfStamp(std::int64_t stamp);

// The handle of a pinned folder: a descriptor opened with O_PATH on POSIX, a directory handle
// on Windows. Closed by the backend.
struct TFolderHandleTraits {
#ifdef _WIN32
  using Type = void*;
  static constexpr Type Invalid() { return nullptr; }
  static Type Adopt(Type handle);  // INVALID_HANDLE_VALUE is none too
#else
  using Type = int;
  static constexpr Type Invalid() { return -1; }
  static Type Adopt(Type fd) { return fd < 0 ? -1 : fd; }
#endif
  static void Close(Type handle);
};
using TFolderHandle = TUniqueHandle<TFolderHandleTraits>;

// One folder, opened once by the path text the user gave (its folder part: "" is the working
// folder, "C:" the drive's current folder) and from then on reached through the handle only:
// a folder renamed, moved or replaced later does not change which folder the operations act in.
class TPinnedFolder {
 public:
  TPinnedFolder() = default;
  // Opens the folder that `text` names now, following links as the facts do. A folder that
  // cannot be opened gives a pin that is not open; every operation then fails as the path
  // would have (not found, or access denied).
  explicit TPinnedFolder(std::string text);

  const std::string& Text() const { return text_; }
  bool IsOpen() const { return static_cast<bool>(handle_); }
  const TFileIdentity& Identity() const { return identity_; }

  // Whether the folder's text still leads to this very folder (it was not renamed away,
  // replaced by another folder or by a link to one).
  bool StillAtItsPath() const;

  // The facts of `name` inside the folder; an empty name is the folder itself.
  TEntryFacts ReadFacts(std::string_view name) const;
  // CheckOpen of `name` inside the folder.
  std::int32_t CheckOpen(std::string_view name) const;
  // NameExists of `name` inside the folder (a dangling link exists).
  bool NameExists(std::string_view name) const;
  // What `name` holds now; nullopt when nothing has that name (or it cannot be looked at).
  std::optional<TNameIdentity> Identify(std::string_view name) const;
  // Removes `name`, one of two or more names of one file; never a folder or a file's last name.
  TSysError RemoveSecondName(std::string_view name) const;
  // RenameNoReplace from one name of the folder to another of the same folder. On POSIX the
  // descriptor itself keeps both names inside the folder. On Windows the handle does too, but
  // Wine looks names under a folder handle up by the folder's path: there each rename first
  // checks that the path still leads to the folder (else it fails with FolderChanged set), and
  // the file opened by `from` must be `file` when that is known (else it fails as not found).
  TSysError RenameNoReplace(std::string_view from, std::string_view to,
                            const TFileIdentity& file = {}) const;

 private:
  std::string text_;
  TFolderHandle handle_;
  TFileIdentity identity_;
  int openError_ = 0;  // errno or GetLastError of the failed open
  bool readOnlyMount_ = false;
  unsigned user_ = 0;  // POSIX: the effective user the facts are read for
};

}  // namespace sequora::platform
