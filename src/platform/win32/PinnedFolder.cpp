// PinnedFolder (Win32): a folder held as a directory handle; facts, checks and renames by name
// relative to it, through the native open and rename calls, which take a folder handle as the
// root of a name.
#include "platform/PinnedFolder.h"

#include <windows.h>
#include <winternl.h>

#include <string_view>
#include <vector>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "platform/win32/WinPath.h"

// The native listing call, which the Win32 headers do not declare.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc,
                                               PVOID apcContext, PIO_STATUS_BLOCK io, PVOID buffer,
                                               ULONG length, FILE_INFORMATION_CLASS kind,
                                               BOOLEAN single, PUNICODE_STRING pattern,
                                               BOOLEAN restart);

namespace sequora::platform {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What an attribute query of the Win32 calls opens: the name itself, a link not followed.
constexpr ULONG kLookOptions = FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

DWORD ErrorOfStatus(NTSTATUS status) { return RtlNtStatusToDosError(status); }

// The test seam of SimulateFatFileIds: on, every folder is taken for a FAT volume's and a file's
// ID changes with the length of the name it is reached by, as FAT's IDs (the place of the
// file's entry in its folder) do when a rename needs more entries for a longer name.
bool simulateFat = false;
std::uint64_t SeamId(std::uint64_t id, std::size_t nameUnits) {
  return simulateFat ? id ^ (static_cast<std::uint64_t>(nameUnits) << 40) : id;
}

TSysError ErrorOf(DWORD code) {
  // Windows numbers its errors as the I/O result codes are numbered.
  TSysError error{static_cast<int>(code), static_cast<std::int32_t>(code),
                  SystemMessage(static_cast<int>(code))};
  if (code == ERROR_WRITE_PROTECT) error.Cause = TSysCause::ReadOnly;
  if (code == ERROR_FILENAME_EXCED_RANGE) error.Cause = TSysCause::NameTooLong;
  return error;
}

// A name that holds another file than the one asked for.
TSysError Changed() {
  TSysError changed = ErrorOf(ERROR_FILE_NOT_FOUND);
  changed.FileChanged = true;
  return changed;
}

// The file ID of an open file; 0 when it cannot be read.
std::uint64_t IdOf(HANDLE file) {
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  if (!NT_SUCCESS(
          NtQueryInformationFile(file, &io, &internal, sizeof internal, FileInternalInformation))) {
    return 0;
  }
  return static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
}

// Opens `name` inside `folder`, as CreateFileW would open the joined path (names compared
// without case), synchronously.
NTSTATUS OpenAt(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                ULONG options, TKernelHandle& out) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = folder;
  attributes.ObjectName = &text;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  if (name.size() > 32767) return static_cast<NTSTATUS>(0xC0000033L);  // STATUS_OBJECT_NAME_INVALID
  const NTSTATUS status = NtOpenFile(&handle, access | SYNCHRONIZE, &attributes, &io, share,
                                     options | FILE_SYNCHRONOUS_IO_NONALERT);
  out.Reset(NT_SUCCESS(status) ? handle : nullptr);
  return status;
}

// Gives the open file `file` the name `name` inside `folder`; never replaces.
NTSTATUS RenameAt(HANDLE file, HANDLE folder, const std::wstring& name) {
  const std::size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<ULONG>(bytes);
  std::copy(name.begin(), name.end(), info->FileName);
  IO_STATUS_BLOCK io{};
  return NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()),
                              FileRenameInformation);
}

bool DifferOnlyInCase(const std::wstring& a, const std::wstring& b) {
  return a != b && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name an open file has on disk now.
std::wstring NameOnDisk(HANDLE file) {
  wchar_t path[MAX_PATH];
  std::wstring full;
  DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH, FILE_NAME_NORMALIZED);
  if (length >= MAX_PATH) {
    full.resize(length);
    length = GetFinalPathNameByHandleW(file, full.data(), length, FILE_NAME_NORMALIZED);
    full.resize(length < full.size() ? length : 0);
  } else {
    full.assign(path, length);
  }
  const std::size_t cut = full.find_last_of(L"\\/");
  return cut == std::wstring::npos ? full : full.substr(cut + 1);
}

// What a rule that looks at more than the file ID needs of an open file: its length, last
// write, creation (as its birth) and whether it is a folder.
struct TOpenFacts {
  bool IsFolder = false;
  std::int64_t Size = 0;
  std::int64_t Written = 0;
  std::uint64_t Birth = 0;
};

// None when the system does not tell.
std::optional<TOpenFacts> ReadNameFacts(HANDLE file) {
  FILE_NETWORK_OPEN_INFORMATION info{};
  IO_STATUS_BLOCK io{};
  if (!NT_SUCCESS(
          NtQueryInformationFile(file, &io, &info, sizeof info, FileNetworkOpenInformation))) {
    return std::nullopt;
  }
  TOpenFacts facts;
  facts.IsFolder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.Size = facts.IsFolder ? 0 : info.EndOfFile.QuadPart;
  facts.Written = facts.IsFolder ? 0 : info.LastWriteTime.QuadPart;
  facts.Birth = static_cast<std::uint64_t>(info.CreationTime.QuadPart);
  return facts;
}

// The traits of a volume by its file system's name: FAT and exFAT give a file a new ID when a
// rename moves its entry (a longer name needs more entries), NTFS and ReFS keep it. Every
// folder ignores case unless it is marked case-sensitive.
TFolderTraits TraitsOf(HANDLE folder) {
  TFolderTraits traits;
  wchar_t name[MAX_PATH + 1] = {};
  DWORD serial = 0, longest = 0, flags = 0;
  std::wstring fileSystem;
  if (GetVolumeInformationByHandleW(folder, nullptr, 0, &serial, &longest, &flags, name,
                                    MAX_PATH + 1)) {
    fileSystem = name;
  }
  if (simulateFat) fileSystem = L"FAT32";
  if (fileSystem == L"FAT" || fileSystem == L"FAT32" || fileSystem == L"exFAT" ||
      fileSystem == L"vfat") {
    traits.Rule = TIdentityRule::SizeTime;
    traits.FatNames = true;
  } else if (fileSystem != L"NTFS" && fileSystem != L"ReFS" && !fileSystem.empty()) {
    traits.Rule = TIdentityRule::InodeSizeTime;
  }
  // FILE_CASE_SENSITIVE_INFORMATION (class 71): a folder marked case-sensitive.
  struct {
    ULONG Flags;
  } caseInfo{};
  IO_STATUS_BLOCK io{};
  constexpr auto kCaseSensitiveInformation = static_cast<FILE_INFORMATION_CLASS>(71);
  traits.IgnoresCase = !(NT_SUCCESS(NtQueryInformationFile(folder, &io, &caseInfo, sizeof caseInfo,
                                                           kCaseSensitiveInformation)) &&
                         (caseInfo.Flags & 1) != 0);
  // A volume reached over a network (a share, a mapped drive): every call there is a round trip,
  // so renames in several of its folders are kept in flight. FILE_FS_DEVICE_INFORMATION: a
  // remote device has FILE_REMOTE_DEVICE among its characteristics, or is a network file system.
  struct {
    ULONG DeviceType;
    ULONG Characteristics;
  } device{};
  constexpr ULONG kNetworkFileSystem = 0x14;  // FILE_DEVICE_NETWORK_FILE_SYSTEM
  constexpr ULONG kRemoteDevice = 0x10;       // FILE_REMOTE_DEVICE
  traits.Remote =
      NT_SUCCESS(NtQueryVolumeInformationFile(folder, &io, &device, sizeof device,
                                              FileFsDeviceInformation)) &&
      ((device.Characteristics & kRemoteDevice) != 0 || device.DeviceType == kNetworkFileSystem);
  return traits;
}

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The text CreateFileW opens for a folder part: the working folder for "", the drive's current
// folder for "C:", long paths in \\?\ form.
std::wstring FolderPath(const std::string& text) {
  if (text.empty()) return L".";
  if (text.back() == ':') return Widen(text) + L".";
  return ToWinPath(text);
}

HANDLE OpenFolder(const std::string& text, DWORD access) {
  return CreateFileW(FolderPath(text).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

TPinnedFolder::TPinnedFolder(std::string text) : text_(std::move(text)) {
  // Shared for deleting too, so that holding a listed folder never keeps anyone from renaming
  // or removing it.
  handle_.Reset(OpenFolder(text_, kFolderAccess));
  if (!handle_) openError_ = static_cast<int>(GetLastError());
  Describe();
}

TPinnedFolder::TPinnedFolder(const TPinnedFolder& parent, std::string_view name)
    : text_(parent.text_.empty() || parent.text_.back() == '\\' || parent.text_.back() == '/'
                ? parent.text_ + std::string(name)
                : parent.text_ + '\\' + std::string(name)) {
  if (!parent.handle_) {
    openError_ = parent.openError_;
    return;
  }
  TKernelHandle folder;
  const NTSTATUS status = OpenAt(parent.handle_.Get(), Widen(name), kFolderAccess, kShareAll,
                                 kLookOptions | FILE_DIRECTORY_FILE, folder);
  if (!NT_SUCCESS(status)) {
    openError_ = static_cast<int>(ErrorOfStatus(status));
    return;
  }
  handle_.Reset(folder.Release());
  Describe();
}

void TPinnedFolder::Describe() {
  if (!handle_) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_.Get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A file given with a trailing separator is no folder to look in.
    handle_.Reset();
    openError_ = ERROR_DIRECTORY;
    return;
  }
  identity_ = IdentityOf(info);
  traits_ = TraitsOf(handle_.Get());
}

void SimulateFatFileIds(bool on) { simulateFat = on; }

bool TPinnedFolder::StillAtItsPath() const {
  if (!handle_) return false;
  // The file ID alone: asked before every rename, and the volume's serial number costs more to
  // learn than the whole check (a folder of another volume at the same path with the same ID
  // is not worth that).
  const TKernelHandle now(OpenFolder(text_, FILE_READ_ATTRIBUTES));
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  return now &&
         NT_SUCCESS(NtQueryInformationFile(now.Get(), &io, &internal, sizeof internal,
                                           FileInternalInformation)) &&
         static_cast<std::uint64_t>(internal.IndexNumber.QuadPart) == identity_.Index;
}

TEntryFacts TPinnedFolder::ReadFacts(std::string_view name) const {
  TEntryFacts facts;
  if (!handle_ || (name.empty() && text_.empty())) {
    facts.Access =
        !handle_ && !IsNotFound(static_cast<DWORD>(openError_)) && openError_ != ERROR_DIRECTORY
            ? kIoFileNotOpen
            : kIoFileNotFound;
    return facts;
  }
  const std::wstring wide = Widen(name);
  // One open answers everything for the usual file: it opens for reading with reading and
  // writing shared, so it is readable. The name itself is opened, a link not followed, so the
  // attributes are the name's own, as the system's attribute query gives them.
  TKernelHandle own;
  HANDLE subject = handle_.Get();
  bool readable = true;
  if (!name.empty()) {
    NTSTATUS status = OpenAt(handle_.Get(), wide, FILE_GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, kLookOptions, own);
    if (!NT_SUCCESS(status) && !IsNotFound(ErrorOfStatus(status))) {
      // Held without sharing, or not readable: the attributes can still be read.
      readable = false;
      status = OpenAt(handle_.Get(), wide, FILE_READ_ATTRIBUTES, kShareAll, kLookOptions, own);
    }
    if (!NT_SUCCESS(status)) {
      facts.Access = IsNotFound(ErrorOfStatus(status)) ? kIoFileNotFound : kIoFileNotOpen;
      return facts;
    }
    subject = own.Get();
  }
  FILE_NETWORK_OPEN_INFORMATION info{};
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  if (!NT_SUCCESS(
          NtQueryInformationFile(subject, &io, &info, sizeof info, FileNetworkOpenInformation))) {
    facts.Access = kIoFileNotOpen;
    return facts;
  }
  if (NT_SUCCESS(NtQueryInformationFile(subject, &io, &internal, sizeof internal,
                                        FileInternalInformation))) {
    facts.Identity = {
        identity_.Device,
        SeamId(static_cast<std::uint64_t>(internal.IndexNumber.QuadPart), wide.size())};
    // Where the file ID does not survive a rename, the creation time helps tell a file.
    if (traits_.Rule != TIdentityRule::InodeBirth) {
      facts.Identity.Birth = static_cast<std::uint64_t>(info.CreationTime.QuadPart);
    }
  }
  facts.Attributes = static_cast<std::int32_t>(info.FileAttributes);
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return facts;
  facts.Stamp = info.LastWriteTime.QuadPart;
  facts.HasTime = true;
  std::int64_t size = info.EndOfFile.QuadPart;
  if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    facts.IsLink = true;
    facts.OwnSize = size;
    facts.OwnStamp = facts.Stamp;
  }
  if (readable && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link: readable and sized as what it leads to.
    TKernelHandle reading;
    LARGE_INTEGER target{};
    readable =
        NT_SUCCESS(OpenAt(handle_.Get(), wide, FILE_GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_NON_DIRECTORY_FILE, reading)) &&
        GetFileSizeEx(reading.Get(), &target);
    size = target.QuadPart;
  }
  if (!readable) {
    facts.ReadError = true;
    facts.Access = kIoFileNotOpen;
    return facts;
  }
  facts.Size = size;
  return facts;
}

std::int32_t TPinnedFolder::CheckOpen(std::string_view name) const {
  if (!handle_) {
    return !IsNotFound(static_cast<DWORD>(openError_)) && openError_ != ERROR_DIRECTORY
               ? kIoFileNotOpen
               : kIoFileNotFound;
  }
  if (name.empty()) return text_.empty() ? kIoFileNotFound : kIoOk;
  const std::wstring wide = Widen(name);
  TKernelHandle look;
  const NTSTATUS status =
      OpenAt(handle_.Get(), wide, FILE_READ_ATTRIBUTES, kShareAll, kLookOptions, look);
  if (!NT_SUCCESS(status))
    return IsNotFound(ErrorOfStatus(status)) ? kIoFileNotFound : kIoFileNotOpen;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(look.Get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return kIoOk;
  }
  TKernelHandle reading;
  if (!NT_SUCCESS(OpenAt(handle_.Get(), wide, FILE_GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         FILE_NON_DIRECTORY_FILE, reading))) {
    return kIoFileNotOpen;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(reading.Get(), &size)) return static_cast<std::int32_t>(GetLastError());
  return kIoOk;
}

bool TPinnedFolder::NameExists(std::string_view name) const {
  if (!handle_) return !IsNotFound(static_cast<DWORD>(openError_)) && openError_ != ERROR_DIRECTORY;
  if (name.empty()) return !text_.empty();
  TKernelHandle look;
  const NTSTATUS status =
      OpenAt(handle_.Get(), Widen(name), FILE_READ_ATTRIBUTES, kShareAll, kLookOptions, look);
  return NT_SUCCESS(status) || !IsNotFound(ErrorOfStatus(status));
}

// Each name the folder holds, and the short name of each that has one: a volume that keeps
// short names finds a file by either. The listing's place is kept in the folder's handle; each
// listing starts it again.
bool TPinnedFolder::ListNames(const std::function<bool(std::string_view)>& visit) const {
  if (!handle_) return false;
  constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);
  constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000FL);  // an empty volume root
  std::vector<ULONGLONG> buffer(64 * 1024 / sizeof(ULONGLONG));  // entries are 8-byte aligned
  for (bool first = true;; first = false) {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtQueryDirectoryFile(handle_.Get(), nullptr, nullptr, nullptr, &io, buffer.data(),
                             static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)),
                             FileBothDirectoryInformation, FALSE, nullptr, first ? TRUE : FALSE);
    if (status == kNoMoreFiles || (first && status == kNoSuchFile)) return true;
    if (!NT_SUCCESS(status)) return false;
    const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_BOTH_DIR_INFORMATION*>(at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        if (!visit(Narrow(name))) return false;
        const std::wstring_view shortName(
            entry->ShortName, static_cast<unsigned char>(entry->ShortNameLength) / sizeof(wchar_t));
        if (!shortName.empty() && shortName != name && !visit(Narrow(shortName))) return false;
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

std::optional<TNameIdentity> TPinnedFolder::Identify(std::string_view name) const {
  if (!handle_ || name.empty()) return std::nullopt;
  TKernelHandle look;
  if (!NT_SUCCESS(
          OpenAt(handle_.Get(), Widen(name), FILE_READ_ATTRIBUTES, kShareAll, kLookOptions, look)))
    return std::nullopt;
  FILE_STANDARD_INFORMATION standard{};
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  if (!NT_SUCCESS(NtQueryInformationFile(look.Get(), &io, &standard, sizeof standard,
                                         FileStandardInformation)) ||
      !NT_SUCCESS(NtQueryInformationFile(look.Get(), &io, &internal, sizeof internal,
                                         FileInternalInformation))) {
    return std::nullopt;
  }
  TNameIdentity found;
  const std::wstring wide = Widen(name);
  found.Identity = {identity_.Device,
                    SeamId(static_cast<std::uint64_t>(internal.IndexNumber.QuadPart), wide.size())};
  found.IsFolder = standard.Directory != FALSE;
  found.Size = found.IsFolder ? 0 : standard.EndOfFile.QuadPart;
  found.Names = standard.NumberOfLinks;
  // The last write and creation for whichever rule a record gives (a birth time recorded as 0,
  // as NTFS's are, is not compared).
  if (const std::optional<TOpenFacts> facts = ReadNameFacts(look.Get())) {
    found.Written = facts->Written;
    found.Identity.Birth = facts->Birth;
  }
  return found;
}

TSysError TPinnedFolder::RemoveExtraName(std::string_view name, const TFileIdentity& file,
                                         std::uint32_t namesBefore) const {
  if (!handle_) return ErrorOf(static_cast<DWORD>(openError_));
  // Opened by the name, then checked and removed through the handle: whatever happens to the
  // name meanwhile, only the file that was checked loses a name.
  TKernelHandle opened;
  NTSTATUS status = OpenAt(handle_.Get(), Widen(name), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                           kLookOptions | FILE_NON_DIRECTORY_FILE, opened);
  if (!NT_SUCCESS(status)) return ErrorOf(ErrorOfStatus(status));
  FILE_STANDARD_INFORMATION standard{};
  IO_STATUS_BLOCK io{};
  if (!NT_SUCCESS(NtQueryInformationFile(opened.Get(), &io, &standard, sizeof standard,
                                         FileStandardInformation)) ||
      standard.Directory || standard.NumberOfLinks < 2 || standard.NumberOfLinks <= namesBefore ||
      IdOf(opened.Get()) != file.Index) {
    return Changed();
  }
  FILE_DISPOSITION_INFORMATION disposition{};
  disposition.DoDeleteFile = TRUE;
  status = NtSetInformationFile(opened.Get(), &io, &disposition, sizeof disposition,
                                FileDispositionInformation);
  if (!NT_SUCCESS(status)) return ErrorOf(ErrorOfStatus(status));
  return {};
}

// Windows renames without replacing on every volume: no run leaves a file under two names.
bool TPinnedFolder::SameBytes(std::string_view, std::string_view, const TExpectedFile&) const {
  return false;
}

TSysError TPinnedFolder::RemoveDuplicateName(std::string_view, std::string_view,
                                             const TExpectedFile&) const {
  return Changed();
}

TSysError TPinnedFolder::RemovePlaceholder(std::string_view) const {
  // Windows renames without replacing on every volume: it never makes a placeholder.
  return Changed();
}

TSysError TPinnedFolder::RenameNoReplace(std::string_view from, std::string_view to,
                                         const TExpectedFile& expected) const {
  if (!handle_) return ErrorOf(static_cast<DWORD>(openError_));
  if (!StillAtItsPath()) {
    TSysError error = ErrorOf(ERROR_PATH_NOT_FOUND);
    error.FolderChanged = true;
    return error;
  }
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  TKernelHandle file;
  NTSTATUS status =
      OpenAt(handle_.Get(), source, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kLookOptions, file);
  if (!NT_SUCCESS(status)) return ErrorOf(ErrorOfStatus(status));
  if (expected.Known()) {
    if (expected.Rule == TIdentityRule::InodeBirth) {
      if (SeamId(IdOf(file.Get()), source.size()) != expected.Identity.Index) return Changed();
    } else {
      const std::optional<TOpenFacts> facts = ReadNameFacts(file.Get());
      if (!facts) return Changed();
      TNameIdentity found;
      found.Identity = {expected.Identity.Device, SeamId(IdOf(file.Get()), source.size()),
                        facts->Birth};
      found.IsFolder = facts->IsFolder;
      found.Size = facts->Size;
      found.Written = facts->Written;
      if (!IsTheFile(expected, found)) return Changed();
    }
  }
  status = RenameAt(file.Get(), handle_.Get(), target);
  if (!NT_SUCCESS(status)) return ErrorOf(ErrorOfStatus(status));
  if (!DifferOnlyInCase(source, target)) return {};
  // A rename that changes only the case of the name ("photo.JPG" -> "photo.jpg") can be reported
  // as done while the name stays as it was (some file systems see the same file and do
  // nothing). Then the name goes through a temporary one; every step refuses to replace, and
  // the file gets its old name back if the last step fails.
  if (NameOnDisk(file.Get()) == target) return {};
  const std::wstring temporary = target + L".sequora-" + std::to_wstring(GetCurrentProcessId());
  status = RenameAt(file.Get(), handle_.Get(), temporary);
  if (!NT_SUCCESS(status)) return ErrorOf(ErrorOfStatus(status));
  status = RenameAt(file.Get(), handle_.Get(), target);
  if (NT_SUCCESS(status)) return {};
  const TSysError error = ErrorOf(ErrorOfStatus(status));
  RenameAt(file.Get(), handle_.Get(), source);
  return error;
}

}  // namespace sequora::platform
