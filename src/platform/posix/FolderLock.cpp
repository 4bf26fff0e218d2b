// FolderLock (POSIX): flock on the lock file; the system drops it with the last descriptor of
// the process that took it.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileOps.h"

namespace sequora::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, int code) {
  throw TStateFileError(what + ": " + SystemMessage(code), code);
}

}  // namespace

TFolderLock::TFolderLock(const std::string& folder)
    : path_(folder + '/' + std::string(kLockFileName)) {
  file_.Reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file_) Fail("cannot open " + path_, errno);
  struct stat st {};
  if (::fstat(file_.Get(), &st) != 0) Fail("cannot look at " + path_, errno);
  // Whoever could write it could not take our lock, but could tell those who wait anything.
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    throw TStateFileError(path_ + " is not a file of yours alone, so it is not used");
  }
}

TFolderLock::~TFolderLock() {
  if (file_) Release();
}

bool TFolderLock::TryTake() {
  for (;;) {
    if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0) return held_ = true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) Fail("cannot lock " + path_, errno);
  }
}

void TFolderLock::Take() {
  while (::flock(file_.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) Fail("cannot lock " + path_, errno);
  }
  held_ = true;
}

std::string TFolderLock::HolderText() const {
  char text[1024];
  const ssize_t got = ::pread(file_.Get(), text, sizeof text, 0);
  if (got <= 0) return {};
  // The line a holder left ends with a line end; what follows is left of a longer earlier one.
  const std::string_view read(text, static_cast<std::size_t>(got));
  const std::size_t end = read.find('\n');
  return end == std::string_view::npos ? std::string() : std::string(read.substr(0, end));
}

void TFolderLock::Describe(std::string_view text) {
  if (!held_) return;
  std::string line(text.substr(0, 1000));
  line += '\n';
  // The new line first, then the end cut: a reader in between still reads one whole line.
  if (::pwrite(file_.Get(), line.data(), line.size(), 0) == static_cast<ssize_t>(line.size())) {
    static_cast<void>(::ftruncate(file_.Get(), static_cast<off_t>(line.size())));
  }
}

void TFolderLock::Release() {
  if (!held_) return;
  static_cast<void>(::ftruncate(file_.Get(), 0));
  ::flock(file_.Get(), LOCK_UN);
  held_ = false;
}

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace sequora::platform
