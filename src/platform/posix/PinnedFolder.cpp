// PinnedFolder (POSIX): a folder held as an O_PATH descriptor; facts, checks and renames by
// name relative to it.
#include "platform/PinnedFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/posix/FactsAt.h"
#include "platform/posix/IoResult.h"

namespace sequora::platform {
namespace {

// A name as the system calls take it: NUL-terminated, on the stack for every name a folder can
// hold (a longer one is refused by the system all the same).
class TCName {
 public:
  explicit TCName(std::string_view name) {
    if (name.size() < sizeof buffer_) {
      name.copy(buffer_, name.size());
      buffer_[name.size()] = '\0';
      text_ = buffer_;
    } else {
      long_.assign(name);
      text_ = long_.c_str();
    }
  }
  const char* Get() const { return text_; }

 private:
  char buffer_[512];
  std::string long_;
  const char* text_;
};

int OpenFolder(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

// A list of many folders holds one descriptor for each; the soft limit is raised to the hard
// one the first time it is reached.
int OpenFolderRaisingLimit(const char* path) {
  int fd = OpenFolder(path);
  if (fd >= 0 || errno != EMFILE) return fd;
  static bool raised = false;
  if (raised) return fd;
  raised = true;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return fd;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return fd;
  return OpenFolder(path);
}

std::int32_t AccessOfOpenError(int error) {
  return error == ENOENT || error == ENOTDIR ? kIoFileNotFound : kIoFileNotOpen;
}

TSysError ErrorOfOpen(int error) {
  return TSysError{error, IoResultOfErrno(error), SystemMessage(error)};
}

}  // namespace

void TFolderHandleTraits::Close(int fd) { ::close(fd); }

TPinnedFolder::TPinnedFolder(std::string text) : text_(std::move(text)) {
  handle_.Reset(OpenFolderRaisingLimit(text_.empty() ? "." : text_.c_str()));
  if (!handle_) {
    openError_ = errno;
    return;
  }
  struct stat st {};
  if (::fstat(handle_.Get(), &st) == 0) identity_ = {st.st_dev, st.st_ino};
  struct statvfs mount {};
  readOnlyMount_ = ::fstatvfs(handle_.Get(), &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0;
  user_ = ::geteuid();
}

bool TPinnedFolder::StillAtItsPath() const {
  if (!handle_) return false;
  struct stat st {};
  if (::stat(text_.empty() ? "." : text_.c_str(), &st) != 0) return false;
  return TFileIdentity{st.st_dev, st.st_ino} == identity_;
}

TEntryFacts TPinnedFolder::ReadFacts(std::string_view name) const {
  if (!handle_ || (name.empty() && text_.empty())) {
    TEntryFacts facts;
    facts.Access = handle_ ? kIoFileNotFound : AccessOfOpenError(openError_);
    return facts;
  }
  const TCName cname(name);
  const TFolderMount mount{true, static_cast<dev_t>(identity_.Device), readOnlyMount_,
                           static_cast<uid_t>(user_)};
  return EntryFactsAt(handle_.Get(), cname.Get(), name.empty() ? std::string_view(text_) : name,
                      mount);
}

std::int32_t TPinnedFolder::CheckOpen(std::string_view name) const {
  if (!handle_) return AccessOfOpenError(openError_);
  if (name.empty() && text_.empty()) return kIoFileNotFound;
  return CheckOpenAt(handle_.Get(), TCName(name).Get());
}

bool TPinnedFolder::NameExists(std::string_view name) const {
  if (!handle_) return openError_ != ENOENT && openError_ != ENOTDIR;
  if (name.empty()) return !text_.empty();
  return NameExistsAt(handle_.Get(), TCName(name).Get());
}

std::optional<TNameIdentity> TPinnedFolder::Identify(std::string_view name) const {
  if (!handle_ || name.empty()) return std::nullopt;
  struct stat st {};
  if (::fstatat(handle_.Get(), TCName(name).Get(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  TNameIdentity found;
  found.Identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  found.IsFolder = S_ISDIR(st.st_mode);
  found.Size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
  found.Names = static_cast<std::uint32_t>(st.st_nlink);
  return found;
}

TSysError TPinnedFolder::RemoveSecondName(std::string_view name) const {
  if (!handle_) return ErrorOfOpen(openError_);
  const auto found = Identify(name);
  if (!found) return ErrorOfOpen(ENOENT);
  if (found->IsFolder || found->Names < 2) return ErrorOfOpen(EPERM);
  if (::unlinkat(handle_.Get(), TCName(name).Get(), 0) != 0) return ErrorOfOpen(errno);
  return {};
}

TSysError TPinnedFolder::RenameNoReplace(std::string_view from, std::string_view to,
                                         const TFileIdentity&) const {
  if (!handle_) return ErrorOfOpen(openError_);
  return RenameNoReplaceAt(handle_.Get(), TCName(from).Get(), TCName(to).Get());
}

}  // namespace sequora::platform
