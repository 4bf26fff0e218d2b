// StateFiles (Win32): %LOCALAPPDATA%\Sequora\runs, files written through and flushed.
#include "platform/StateFiles.h"

#include <windows.h>

#include <algorithm>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "platform/FileOps.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

namespace {

std::string Reason(const std::string& what) {
  return what + ": " + SystemMessage(static_cast<int>(GetLastError()));
}

bool MakeFolder(const std::string& path, std::string& error) {
  if (CreateDirectoryW(ToWinPath(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  error = Reason("cannot make " + path);
  return false;
}

}  // namespace

std::optional<std::string> RunsFolder(std::string& error) {
  wchar_t local[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    error = "LOCALAPPDATA is not set: no folder for the run journals";
    return std::nullopt;
  }
  // The user's local application data is the user's own; our folders inherit its access.
  const std::string sequora = Narrow(local) + "\\Sequora";
  const std::string runs = sequora + "\\runs";
  if (!MakeFolder(sequora, error) || !MakeFolder(runs, error)) return std::nullopt;
  return runs;
}

void TDurableFile::THandleTraits::Close(void* handle) { CloseHandle(handle); }

std::optional<TDurableFile> TDurableFile::Create(const std::string& path, std::string& error) {
  TDurableFile file;
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = Reason("cannot make " + path);
    return std::nullopt;
  }
  file.file_.Reset(handle);
  file.path_ = path;
  return file;
}

std::optional<TDurableFile> TDurableFile::OpenForAppend(const std::string& path,
                                                        std::string& error) {
  TDurableFile file;
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = Reason("cannot open " + path);
    return std::nullopt;
  }
  file.file_.Reset(handle);
  file.path_ = path;
  return file;
}

bool TDurableFile::Append(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = Reason("cannot write " + path_);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The file system keeps its own log of new names, so flushing the file is all there is to do.
bool TDurableFile::Sync(std::string& error) {
  if (!FlushFileBuffers(file_.Get())) {
    error = Reason("cannot write " + path_ + " to the disk");
    return false;
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const TKernelHandle file(CreateFileW(ToWinPath(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string text;
  char block[1 << 16];
  DWORD got = 0;
  while (ReadFile(file.Get(), block, sizeof block, &got, nullptr)) {
    if (got == 0) return text;
    text.append(block, got);
  }
  return std::nullopt;
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  const TFindHandle find(FindFirstFileW(ToWinPath(folder + "\\*").c_str(), &data));
  if (!find) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(Narrow(data.cFileName));
  } while (FindNextFileW(find.Get(), &data));
  return names;
}

std::string AbsoluteFolder(const std::string& folder) {
  // An absolute folder stays exactly as it is: the full-path call would also tidy its names
  // (trailing dots and spaces), and the record must name the folder the run used.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drivePath = folder.size() >= 3 && folder[1] == ':' && separator(folder[2]);
  const bool uncPath = folder.size() >= 2 && separator(folder[0]) && separator(folder[1]);
  if (drivePath || uncPath) return folder;
  const std::wstring wide = Widen(folder.empty() ? std::string(".") : folder);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return folder;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return folder;
  full.resize(length);
  if (full.back() != L'\\' && full.back() != L'/') full += L'\\';
  return Narrow(full);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(ToWinPath(path).c_str()) != FALSE; }

}  // namespace sequora::platform
