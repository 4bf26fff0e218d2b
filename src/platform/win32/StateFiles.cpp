// StateFiles (Win32): %LOCALAPPDATA%\Sequora\runs, files flushed to the disk and read in pieces.
#include "platform/StateFiles.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  const int code = static_cast<int>(GetLastError());
  throw TStateFileError(what + ": " + SystemMessage(code), code);
}

// Whether `sid` may change our state as the user may: the user, the system, the
// administrators, and the owner of the moment (whom the owner check below settles).
bool IsTrusted(PSID sid, PSID user) {
  if (EqualSid(sid, user)) return true;
  for (const WELL_KNOWN_SID_TYPE trusted :
       {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid}) {
    if (IsWellKnownSid(sid, trusted)) return true;
  }
  return false;
}

// Whether an open state file or folder is the user's alone to change: owned by the user (or
// the system or the administrators, who may do anything anyway), and no access entry lets
// anyone else write to it, add to it, or change its access.
bool IsUsersOwn(HANDLE handle) {
  TKernelHandle token;
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  token.Reset(raw);
  alignas(TOKEN_USER) unsigned char userBuffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
  DWORD length = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, userBuffer, sizeof userBuffer, &length)) {
    return false;
  }
  const PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const std::unique_ptr<void, HLOCAL (*)(HLOCAL)> kept(descriptor, &LocalFree);
  // No access list at all lets everyone do everything.
  if (owner == nullptr || dacl == nullptr || !IsTrusted(owner, user)) return false;
  constexpr ACCESS_MASK kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                   FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC |
                                   WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return false;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
      continue;
    }
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if ((allowed->Mask & kChanges) != 0 && !IsTrusted(sid, user)) return false;
  }
  return true;
}

void RefuseOthers(const std::string& path, HANDLE handle) {
  if (!IsUsersOwn(handle)) {
    throw TStateFileError(path +
                          " is not yours alone (it belongs to another user or others may write "
                          "to it), so it is not used for the run records");
  }
}

// Opens our own folder to look at it, and checks that it is the user's alone; an empty handle
// when it is not there.
TKernelHandle LookAtFolder(const std::string& path) {
  TKernelHandle folder(
      CreateFileW(ToWinPath(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return folder;
    Fail("cannot look at " + path);
  }
  RefuseOthers(path, folder.Get());
  return folder;
}

// Makes our own folder (its parent exists) and checks that it is the user's alone.
void MakeFolder(const std::string& path) {
  if (!CreateDirectoryW(ToWinPath(path).c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    Fail("cannot make " + path);
  }
  if (!LookAtFolder(path)) Fail("cannot look at " + path);
}

// Our folder in the user's local application data, and the runs folder in it. The user's local
// application data is the user's own; our folders inherit its access.
std::pair<std::string, std::string> OwnAndRunsFolders() {
  wchar_t local[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    throw TStateFileError("LOCALAPPDATA is not set: no folder for the run records");
  }
  const std::string own = Narrow(local) + "\\Sequora";
  return {own, own + "\\runs"};
}

}  // namespace

std::string RunsFolder() {
  const auto [own, runs] = OwnAndRunsFolders();
  MakeFolder(own);
  MakeFolder(runs);
  return runs;
}

std::optional<std::string> ExistingRunsFolder() {
  const auto [own, runs] = OwnAndRunsFolders();
  for (const std::string& folder : {own, runs}) {
    const TKernelHandle handle = LookAtFolder(folder);
    if (!handle) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(handle.Get(), &facts)) Fail("cannot look at " + folder);
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      throw TStateFileError(folder + " is not a folder");
  }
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
  const HANDLE handle =
      CreateFileW(ToWinPath(path).c_str(), FILE_APPEND_DATA | READ_CONTROL, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
  file.file_.Reset(handle);
  RefuseOthers(path, handle);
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
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), GENERIC_READ | READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot read " + path);
  reader.file_.Reset(handle);
  RefuseOthers(path, handle);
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

std::int64_t FileLength(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(ToWinPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

std::string AbsoluteFolder(const std::string& folder) {
  // An absolute folder stays exactly as it is: the full-path call would also tidy its names
  // (trailing dots and spaces), and the record must name the folder the run used.
  if (IsAbsolutePath(folder)) return folder;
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
