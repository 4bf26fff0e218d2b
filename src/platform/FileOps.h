// FileOps: renaming without replacing, and the non-blocking check that a file can be opened.
#pragma once

#include <cstdint>
#include <string>

#include "components/kcConst.h"

namespace sequora::platform {

// What a failure means where the system's own words tell the user little.
enum class TSysCause : std::uint8_t {
  Other,
  LowerLayerFolder,  // an overlay cannot rename a folder of its lower layer in place
  ReadOnly,          // the file system is mounted (or the volume is) read-only
  NameTooLong,       // the name is longer than the file system takes
};

struct TSysError {
  int Code = 0;                   // 0 for success; errno or GetLastError otherwise
  std::int32_t IoResult = kIoOk;  // the same failure as an I/O result code
  std::string Message;            // the system's own message for Code; empty for success
  bool FolderChanged = false;     // a pinned folder's path no longer leads to it (Windows)
  bool FileChanged = false;       // the name holds another file than the one expected
  TSysCause Cause = TSysCause::Other;
  // Where the file is now when a rename through a temporary name could go neither on nor back.
  std::string StrandedAt = {};
  explicit operator bool() const { return Code != 0; }
};

// Renames a file or folder; fails (never replaces) when something of the target name exists.
// Windows: MoveFileExW without the replace flag, long paths through the \\?\ form.
// Linux: renameat2(RENAME_NOREPLACE), or link + unlink for a file where that is unsupported.
// A change of case only ("photo.JPG" -> "photo.jpg") also works where the file system ignores
// case, through a temporary name; every step refuses to replace.
TSysError RenameNoReplace(const std::string& from, const std::string& to);

// An I/O result code: kIoOk when the path is a folder or a file that opens for reading and can
// be sized; kIoFileNotFound when it does not exist; kIoFileNotOpen when it cannot be opened;
// else the code of the size query's failure. Never blocks: FIFOs, devices and sockets are
// judged by their access bits, never opened.
std::int32_t CheckOpen(const std::string& path);

// Whether something (a file, a folder, a link even if dangling) has this path. Only the system's
// "not found" counts as absence: a path that cannot be looked at for another reason stands.
bool NameExists(const std::string& path);

// The system's message for an error code (errno or GetLastError).
std::string SystemMessage(int code);

}  // namespace sequora::platform
