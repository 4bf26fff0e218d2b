// StateFiles (POSIX): the XDG state folder, files made with mode 0600 and synced with fsync.
#include "platform/StateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/PosixHandles.h"
#include "platform/FileOps.h"

namespace sequora::platform {

namespace {

std::string Reason(const std::string& what, int code) { return what + ": " + SystemMessage(code); }

// Makes every missing folder of `path` with `mode`; true when it is a folder afterwards.
bool MakeFolders(const std::string& path, mode_t mode, std::string& error) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      error = Reason("cannot make " + part, errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

std::optional<std::string> RunsFolder(std::string& error) {
  std::string state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    state = xdg;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) {
      error = "no home folder for the run journals";
      return std::nullopt;
    }
    state = home + "/.local/state";
  }
  const std::string folder = state + "/sequora/runs";
  // The state folder's own parents are the user's business; ours are the user's alone.
  if (!MakeFolders(state, 0700, error)) return std::nullopt;
  if (::mkdir((state + "/sequora").c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason("cannot make " + state + "/sequora", errno);
    return std::nullopt;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason("cannot make " + folder, errno);
    return std::nullopt;
  }
  return folder;
}

void TDurableFile::THandleTraits::Close(int fd) { ::close(fd); }

std::optional<TDurableFile> TDurableFile::Create(const std::string& path, std::string& error) {
  TDurableFile file;
  file.file_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
  if (!file.file_) {
    error = Reason("cannot make " + path, errno);
    return std::nullopt;
  }
  file.path_ = path;
  return file;
}

std::optional<TDurableFile> TDurableFile::OpenForAppend(const std::string& path,
                                                        std::string& error) {
  TDurableFile file;
  file.file_.Reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!file.file_) {
    error = Reason("cannot open " + path, errno);
    return std::nullopt;
  }
  file.path_ = path;
  file.folderSynced_ = true;  // its entry is on the disk since it was made
  return file;
}

bool TDurableFile::Append(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = Reason("cannot write " + path_, written < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool TDurableFile::Sync(std::string& error) {
  if (::fsync(file_.Get()) != 0) {
    error = Reason("cannot write " + path_ + " to the disk", errno);
    return false;
  }
  if (folderSynced_) return true;
  const std::size_t slash = path_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
  const TUniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir || ::fsync(dir.Get()) != 0) {
    error = Reason("cannot write " + folder + " to the disk", errno);
    return false;
  }
  folderSynced_ = true;
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(block, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      names.push_back(name);
  }
  return names;
}

std::string AbsoluteFolder(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder;
  std::string cwd(256, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return folder;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  std::string_view rest = folder;
  while (rest.substr(0, 2) == "./") rest.remove_prefix(2);
  if (cwd.back() != '/') cwd += '/';
  cwd += rest;
  return cwd;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace sequora::platform
