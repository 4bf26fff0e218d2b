// ReadOnlyFile (Win32): a file opened by the native call relative to its pinned folder's handle,
// read at an offset through a synchronous handle.
#include "platform/ReadOnlyFile.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "platform/PinnedFolder.h"

namespace sequora::platform {

TSystemHandleTraits::Type TSystemHandleTraits::Adopt(Type handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void TSystemHandleTraits::Close(Type handle) { CloseHandle(handle); }

// A read that would start at the end would only say so: none is made (most photos are read in
// one call).
std::size_t TReadOnlyFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
  if (offset >= size_) return 0;
  if (size > size_ - offset) size = static_cast<std::size_t>(size_ - offset);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_.Get(), out + done, want, &got, &where) || got == 0) break;
    done += got;
  }
  return done;
}

// The file is opened for its data only, sharing every access, so that nobody else's reading,
// writing, renaming or deleting waits for it; a link is followed, as the shell shows a link by
// its target. A folder, or anything that is no file on a disk, is not read.
TReadOnlyFile TPinnedFolder::OpenToRead(std::string_view name) const {
  if (!handle_ || name.empty()) return {};
  std::wstring wide = Widen(name);
  if (wide.size() > 32767) return {};
  UNICODE_STRING text;
  text.Buffer = wide.data();
  text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = handle_.Get();
  attributes.ObjectName = &text;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = NtOpenFile(&handle, FILE_READ_DATA | SYNCHRONIZE, &attributes, &io,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT);
  if (!NT_SUCCESS(status)) return {};
  TKernelHandle opened(handle);
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0)
    return {};
  return TReadOnlyFile(opened.Release(), static_cast<std::uint64_t>(size.QuadPart));
}

}  // namespace sequora::platform
