// PinnedFolder (POSIX): a folder held as an O_PATH descriptor; facts, checks and renames by
// name relative to it.
#include "platform/PinnedFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/PosixHandles.h"
#include "platform/posix/FactsAt.h"
#include "platform/posix/FolderTraits.h"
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

// A folder by a path of any length. A path the system takes in no single call (PATH_MAX) is
// opened in pieces of whole names, each below the folder the piece before it opened, which leads
// where the whole path leads (links and ".." are followed alike): a run made inside a folder that
// deep recorded it so, and its undo finds it by that path.
int OpenFolderByPath(const std::string& path) {
  const int fd = OpenFolderRaisingLimit(path.empty() ? "." : path.c_str());
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  TUniqueFd at(OpenFolder(path.front() == '/' ? "/" : "."));
  for (std::size_t start = 0; at && start < path.size();) {
    std::size_t end = path.size();
    if (end - start >= PATH_MAX) {
      // The piece ends after the last separator that keeps it short enough.
      end = path.rfind('/', start + PATH_MAX - 2);
      if (end == std::string::npos || end < start) {
        errno = ENAMETOOLONG;  // one name longer than any folder holds
        return -1;
      }
      ++end;
    }
    at.Reset(::openat(at.Get(), path.substr(start, end - start).c_str(),
                      O_PATH | O_DIRECTORY | O_CLOEXEC));
    start = end;
  }
  return at.Release();
}

std::int32_t AccessOfOpenError(int error) {
  return error == ENOENT || error == ENOTDIR ? kIoFileNotFound : kIoFileNotOpen;
}

TSysError ErrorOfOpen(int error) { return SysErrorOfErrno(error); }

// A name that holds another file than the one asked for.
TSysError Changed(int error) {
  TSysError changed = ErrorOfOpen(error);
  changed.FileChanged = true;
  return changed;
}

// Removes `name` of the folder `dirfd` when `removable` holds for it. Another program could put
// a file of its own under `name` between a look and an unlink by name; under a private name of
// ours (taken without replacing) nobody else puts anything. So the name is moved there first,
// checked there and only then removed, or given its name back when the check fails.
TSysError RemoveChecked(int dirfd, const char* name, TRenameWays* ways,
                        const std::function<bool(const char*)>& removable) {
  if (!removable(name)) return Changed(ENOENT);
  const std::string aside = PrivateName("remove");
  if (const TSysError moved = RenameNoReplaceAt(dirfd, name, aside.c_str(), ways)) return moved;
  if (!removable(aside.c_str())) {
    const TSysError back = RenameNoReplaceAt(dirfd, aside.c_str(), name, ways);
    return back ? back : Changed(ENOENT);
  }
  if (::unlinkat(dirfd, aside.c_str(), 0) != 0) return ErrorOfOpen(errno);
  return {};
}

// Reads up to `size` bytes, as many as the file still has.
std::size_t ReadFully(int fd, char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Whether `name` and `other` are regular files that both hold `file` as its rule tells it and
// the same bytes.
bool SameFileBytesAt(int dirfd, const char* name, const char* other, const TExpectedFile& file) {
  const auto open = [&](const char* at) {
    TUniqueFd fd(::openat(dirfd, at, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct statx st {};
    if (!fd || ::statx(fd.Get(), "", AT_EMPTY_PATH, kNameMask, &st) != 0 || !S_ISREG(st.stx_mode) ||
        MatchFile(file, NameIdentityOf(st)) != TFileMatch::Same) {
      return TUniqueFd();
    }
    return fd;
  };
  const TUniqueFd a = open(name);
  const TUniqueFd b = a ? open(other) : TUniqueFd();
  if (!a || !b) return false;
  std::vector<char> bufferA(1 << 16), bufferB(1 << 16);
  for (;;) {
    const std::size_t gotA = ReadFully(a.Get(), bufferA.data(), bufferA.size());
    const std::size_t gotB = ReadFully(b.Get(), bufferB.data(), bufferB.size());
    if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return false;
    if (gotA < bufferA.size()) return true;
  }
}

}  // namespace

TPinnedFolder::TPinnedFolder(std::string text) : text_(std::move(text)) {
  handle_.Reset(OpenFolderByPath(text_));
  Describe();
}

TPinnedFolder::TPinnedFolder(const TPinnedFolder& parent, std::string_view name)
    : text_(parent.text_.empty() || parent.text_.back() == '/'
                ? parent.text_ + std::string(name)
                : parent.text_ + '/' + std::string(name)) {
  if (!parent.handle_) {
    openError_ = parent.openError_;
    return;
  }
  handle_.Reset(::openat(parent.handle_.Get(), TCName(name).Get(),
                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  Describe();
}

void TPinnedFolder::Describe() {
  if (!handle_) {
    openError_ = errno;
    return;
  }
  struct statx st {};
  const bool described =
      ::statx(handle_.Get(), "", AT_EMPTY_PATH, kIdentityMask | STATX_MNT_ID, &st) == 0;
  if (described) identity_ = IdentityOf(st);
  struct statfs mount {};
  if (::fstatfs(handle_.Get(), &mount) == 0) {
    readOnlyMount_ = (mount.f_flags & ST_RDONLY) != 0;
    traits_ = ReadFolderTraits(handle_.Get(), static_cast<std::uint64_t>(mount.f_type),
                               described && (st.stx_mask & STATX_BTIME) != 0,
                               described && (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0);
  }
  user_ = ::geteuid();
}

bool TPinnedFolder::StillAtItsPath() const {
  if (!handle_) return false;
  struct stat st {};
  if (::stat(text_.empty() ? "." : text_.c_str(), &st) != 0) {
    if (errno != ENAMETOOLONG) return false;
    const TUniqueFd folder(OpenFolderByPath(text_));
    if (!folder || ::fstat(folder.Get(), &st) != 0) return false;
  }
  return st.st_dev == identity_.Device && st.st_ino == identity_.Index;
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
  struct statx st {};
  if (::statx(handle_.Get(), TCName(name).Get(), AT_SYMLINK_NOFOLLOW, kNameMask, &st) != 0) {
    return std::nullopt;
  }
  return NameIdentityOf(st);
}

bool TPinnedFolder::ListNames(const std::function<bool(std::string_view)>& visit) const {
  if (!handle_) return false;
  const int fd = ::openat(handle_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return false;
  }
  bool whole = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) {
      whole = errno == 0;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != ".." && !visit(name)) break;
  }
  ::closedir(folder);
  return whole;
}

TSysError TPinnedFolder::RemoveExtraName(std::string_view name, const TFileIdentity& file,
                                         std::uint32_t namesBefore) const {
  if (!handle_) return ErrorOfOpen(openError_);
  return RemoveChecked(handle_.Get(), TCName(name).Get(), &ways_, [&](const char* at) {
    struct statx st {};
    return ::statx(handle_.Get(), at, AT_SYMLINK_NOFOLLOW, STATX_TYPE | kIdentityMask, &st) == 0 &&
           !S_ISDIR(st.stx_mode) && IdentityOf(st).IsSameFileAs(file) &&
           st.stx_nlink > namesBefore && st.stx_nlink >= 2;
  });
}

bool TPinnedFolder::SameBytes(std::string_view name, std::string_view other,
                              const TExpectedFile& file) const {
  return handle_ && SameFileBytesAt(handle_.Get(), TCName(name).Get(), TCName(other).Get(), file);
}

TSysError TPinnedFolder::RemoveDuplicateName(std::string_view name, std::string_view kept,
                                             const TExpectedFile& file) const {
  if (!handle_) return ErrorOfOpen(openError_);
  const TCName keptName(kept);
  return RemoveChecked(handle_.Get(), TCName(name).Get(), &ways_, [&](const char* at) {
    return SameFileBytesAt(handle_.Get(), at, keptName.Get(), file);
  });
}

TSysError TPinnedFolder::RenameNoReplace(std::string_view from, std::string_view to,
                                         const TExpectedFile& file) const {
  if (!handle_) return ErrorOfOpen(openError_);
  const TCName source(from);
  std::optional<bool> folder;
  if (file.Known()) {
    // As close to the rename as the system lets a look come: no call renames a file by what it
    // is rather than by its name. The inode and birth time alone need no more of the look.
    const bool inodeAlone = file.Rule == TIdentityRule::InodeBirth;
    struct statx st {};
    if (::statx(handle_.Get(), source.Get(), AT_SYMLINK_NOFOLLOW,
                inodeAlone ? kIdentityMask | STATX_TYPE : kNameMask, &st) != 0) {
      return ErrorOfOpen(errno);
    }
    if (inodeAlone ? !IdentityOf(st).IsSameFileAs(file.Identity)
                   : !IsTheFile(file, NameIdentityOf(st))) {
      return Changed(ENOENT);
    }
    folder = S_ISDIR(st.stx_mode);
  }
  return RenameNoReplaceAt(handle_.Get(), source.Get(), TCName(to).Get(), &ways_, folder);
}

TSysError TPinnedFolder::RemovePlaceholder(std::string_view name) const {
  if (!handle_) return ErrorOfOpen(openError_);
  const TCName cname(name);
  if (!IsPlaceholderAt(handle_.Get(), cname.Get())) return Changed(ENOENT);
  struct statx st {};
  if (::statx(handle_.Get(), cname.Get(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
    return ErrorOfOpen(errno);
  }
  if (S_ISDIR(st.stx_mode)) {
    // The system removes only an empty folder: one filled meanwhile stays.
    if (::unlinkat(handle_.Get(), cname.Get(), AT_REMOVEDIR) != 0) return ErrorOfOpen(errno);
    return {};
  }
  return RemoveChecked(handle_.Get(), cname.Get(), &ways_,
                       [&](const char* at) { return IsPlaceholderAt(handle_.Get(), at); });
}

}  // namespace sequora::platform
