// ReadOnlyFile (POSIX): a regular file opened relative to its pinned folder, read with pread.
#include "platform/ReadOnlyFile.h"

#include <cerrno>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PinnedFolder.h"
#include "platform/posix/OpenForReading.h"

namespace sequora::platform {

void TSystemHandleTraits::Close(int fd) { ::close(fd); }

// A read that would start at the end would only say so: none is made (most photos are read in
// one call).
std::size_t TReadOnlyFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
  if (offset >= size_) return 0;
  if (size > size_ - offset) size = static_cast<std::size_t>(size_ - offset);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t got = ::pread(handle_.Get(), out + done, size - done, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Only a regular file is opened: a FIFO could give bytes that are then gone for its reader, and
// opening a device can act on the hardware. The look before the open follows a link, as the
// facts do; the file opened must be the one looked at.
TReadOnlyFile TPinnedFolder::OpenToRead(std::string_view name) const {
  if (!handle_ || name.empty()) return {};
  const std::string cname(name);
  struct stat looked {};
  if (::fstatat(handle_.Get(), cname.c_str(), &looked, 0) != 0 || !S_ISREG(looked.st_mode))
    return {};
  TUniqueFd fd = OpenRegularForReading(handle_.Get(), cname.c_str());
  struct stat opened {};
  if (!fd || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) {
    return {};
  }
  return TReadOnlyFile(fd.Release(), static_cast<std::uint64_t>(opened.st_size));
}

}  // namespace sequora::platform
