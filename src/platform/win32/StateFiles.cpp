// StateFiles (Win32): %LOCALAPPDATA%\Sequora\runs, files flushed to the disk and read in pieces.
#include "platform/StateFiles.h"

#include <windows.h>

#include <algorithm>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "platform/FileOps.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw TStateFileError(what + ": " + SystemMessage(static_cast<int>(GetLastError())));
}

void MakeFolder(const std::string& path) {
  if (!CreateDirectoryW(ToWinPath(path).c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    Fail("cannot make " + path);
  }
}

}  // namespace

std::string RunsFolder() {
  wchar_t local[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    throw TStateFileError("LOCALAPPDATA is not set: no folder for the run records");
  }
  // The user's local application data is the user's own; our folders inherit its access.
  const std::string sequora = Narrow(local) + "\\Sequora";
  const std::string runs = sequora + "\\runs";
  MakeFolder(sequora);
  MakeFolder(runs);
  return runs;
}

void TStateFileTraits::Close(void* handle) { CloseHandle(handle); }

TDurableFile TDurableFile::Create(const std::string& path) {
  TDurableFile file;
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot make " + path);
  file.file_.Reset(handle);
  file.path_ = path;
  return file;
}

TDurableFile TDurableFile::OpenForAppend(const std::string& path) {
  TDurableFile file;
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
  file.file_.Reset(handle);
  file.path_ = path;
  return file;
}

void TDurableFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
      Fail("cannot write " + path_);
    }
    bytes.remove_prefix(written);
  }
}

// The file system keeps its own log of new names, so flushing the file is all there is to do.
void TDurableFile::Sync() {
  if (!FlushFileBuffers(file_.Get())) Fail("cannot write " + path_ + " to the disk");
}

TFileReader TFileReader::Open(const std::string& path) {
  TFileReader reader;
  const HANDLE handle =
      CreateFileW(ToWinPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot read " + path);
  reader.file_.Reset(handle);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) Fail("cannot read " + path);
  reader.path_ = path;
  reader.size_ = size.QuadPart;
  return reader;
}

std::size_t TFileReader::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 24));
  if (!ReadFile(file_.Get(), buffer, chunk, &got, nullptr)) Fail("cannot read " + path_);
  return got;
}

void TFileReader::Seek(std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  if (!SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN)) Fail("cannot read " + path_);
}

std::vector<TStateFileEntry> FilesIn(const std::string& folder) {
  std::vector<TStateFileEntry> files;
  WIN32_FIND_DATAW data{};
  const TFindHandle find(FindFirstFileW(ToWinPath(folder + "\\*").c_str(), &data));
  if (!find) return files;
  do {
    if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      files.push_back(
          {Narrow(data.cFileName),
           static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow)});
    }
  } while (FindNextFileW(find.Get(), &data));
  return files;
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
