// FolderLock (Win32): LockFileEx on one byte of the lock file far past its text (so that those
// who wait can still read the text); the system drops it when the handle closes with its process.
#include "platform/FolderLock.h"

#include <windows.h>

#include "platform/FileOps.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  const int code = static_cast<int>(GetLastError());
  throw TStateFileError(what + ": " + SystemMessage(code), code);
}

// The locked byte: at 2^62, where no text ever reaches.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  return at;
}

}  // namespace

TFolderLock::TFolderLock(const std::string& folder)
    : path_(folder + '\\' + std::string(kLockFileName)) {
  const HANDLE handle = CreateFileW(ToWinPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot open " + path_);
  file_.Reset(handle);
}

TFolderLock::~TFolderLock() {
  if (file_) Release();
}

bool TFolderLock::TryTake() {
  OVERLAPPED at = LockedByte();
  if (LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return held_ = true;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) return false;
  Fail("cannot lock " + path_);
}

void TFolderLock::Take() {
  OVERLAPPED at = LockedByte();
  if (!LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) Fail("cannot lock " + path_);
  held_ = true;
}

std::string TFolderLock::HolderText() const {
  char text[1024];
  OVERLAPPED at{};
  DWORD got = 0;
  if (!ReadFile(file_.Get(), text, sizeof text, &got, &at) || got == 0) return {};
  // The line a holder left ends with a line end; what follows is left of a longer earlier one.
  const std::string_view read(text, got);
  const std::size_t end = read.find('\n');
  return end == std::string_view::npos ? std::string() : std::string(read.substr(0, end));
}

void TFolderLock::Describe(std::string_view text) {
  if (!held_) return;
  std::string line(text.substr(0, 1000));
  line += '\n';
  // The new line first, then the end cut: a reader in between still reads one whole line.
  OVERLAPPED at{};
  DWORD written = 0;
  if (WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, &at) &&
      written == line.size()) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(line.size());
    if (SetFilePointerEx(file_.Get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(file_.Get());
  }
}

void TFolderLock::Release() {
  if (!held_) return;
  LARGE_INTEGER start{};
  if (SetFilePointerEx(file_.Get(), start, nullptr, FILE_BEGIN)) SetEndOfFile(file_.Get());
  OVERLAPPED at = LockedByte();
  UnlockFileEx(file_.Get(), 0, 1, 0, &at);
  held_ = false;
}

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace sequora::platform
