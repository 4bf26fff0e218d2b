// StateFiles (POSIX): the XDG state folder, files made with mode 0600, synced with fdatasync and
// read in pieces.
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

[[noreturn]] void Fail(const std::string& what, int code) {
  throw TStateFileError(what + ": " + SystemMessage(code), code);
}

// Makes every missing folder of `path` with `mode`.
void MakeFolders(const std::string& path, mode_t mode) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) Fail("cannot make " + part, errno);
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw TStateFileError(path + " is not a folder");
  }
}

// Whether a file or folder is this user's alone to change: the user's own, and writable by no
// group and no other user.
bool IsUsersOwn(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void RefuseOthers(const std::string& path, const struct stat& st) {
  if (!IsUsersOwn(st)) {
    throw TStateFileError(path +
                          " is not yours alone (it belongs to another user or others may write "
                          "to it), so it is not used for the run records");
  }
}

// Makes our own folder `path` (its parent exists) and checks that it is the user's alone; a
// link in its place is refused, not followed.
void MakeOwnFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot make " + path, errno);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail("cannot look at " + path, errno);
  if (!S_ISDIR(st.st_mode)) throw TStateFileError(path + " is not a folder");
  RefuseOthers(path, st);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

namespace {

// The state folder ($XDG_STATE_HOME, or ~/.local/state), whose parents are the user's business.
std::string StateFolder() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  if (home.empty()) throw TStateFileError("no home folder for the run records");
  return home + "/.local/state";
}

// Whether our own folder is there, refusing anything in its place that is not a folder of the
// user's alone.
bool OwnFolderIsThere(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    Fail("cannot look at " + path, errno);
  }
  if (!S_ISDIR(st.st_mode)) throw TStateFileError(path + " is not a folder");
  RefuseOthers(path, st);
  return true;
}

}  // namespace

std::string RunsFolder() {
  const std::string state = StateFolder();
  // Mostly both of ours are there already: two looks tell, and nothing is made.
  const std::string own = state + "/sequora";
  const std::string runs = own + "/runs";
  struct stat ownFacts {};
  struct stat runsFacts {};
  if (::lstat(own.c_str(), &ownFacts) == 0 && S_ISDIR(ownFacts.st_mode) && IsUsersOwn(ownFacts) &&
      ::lstat(runs.c_str(), &runsFacts) == 0 && S_ISDIR(runsFacts.st_mode) &&
      IsUsersOwn(runsFacts)) {
    return runs;
  }
  MakeFolders(state, 0700);
  MakeOwnFolder(own);
  MakeOwnFolder(runs);
  return runs;
}

std::optional<std::string> ExistingRunsFolder() {
  const std::string own = StateFolder() + "/sequora";
  const std::string runs = own + "/runs";
  if (!OwnFolderIsThere(own) || !OwnFolderIsThere(runs)) return std::nullopt;
  return runs;
}

void TStateFileTraits::Close(int fd) { ::close(fd); }

TDurableFile TDurableFile::Create(const std::string& path) {
  TDurableFile file;
  file.file_.Reset(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.file_) Fail("cannot make " + path, errno);
  file.path_ = path;
  return file;
}

TDurableFile TDurableFile::OpenForAppend(const std::string& path) {
  TDurableFile file;
  file.file_.Reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
  if (!file.file_) Fail("cannot open " + path, errno);
  struct stat st {};
  if (::fstat(file.file_.Get(), &st) != 0) Fail("cannot look at " + path, errno);
  RefuseOthers(path, st);
  file.path_ = path;
  file.folderSynced_ = true;  // its entry is on the disk since it was made
  return file;
}

void TDurableFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write " + path_, written < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TDurableFile::Sync() {
  // The data and the length it needs; times and the like may follow later.
  if (::fdatasync(file_.Get()) != 0) Fail("cannot write " + path_ + " to the disk", errno);
  if (folderSynced_) return;
  const std::size_t slash = path_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
  const TUniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir || ::fsync(dir.Get()) != 0) Fail("cannot write " + folder + " to the disk", errno);
  folderSynced_ = true;
}

TFileReader TFileReader::Open(const std::string& path) {
  TFileReader reader;
  reader.file_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!reader.file_) Fail("cannot read " + path, errno);
  struct stat st {};
  if (::fstat(reader.file_.Get(), &st) != 0) Fail("cannot look at " + path, errno);
  if (!S_ISREG(st.st_mode)) throw TStateFileError(path + " is not a file");
  RefuseOthers(path, st);
  reader.path_ = path;
  reader.size_ = st.st_size;
  return reader;
}

std::size_t TFileReader::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(file_.Get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail("cannot read " + path_, errno);
  }
}

void TFileReader::Seek(std::int64_t offset) {
  if (::lseek(file_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail("cannot read " + path_, errno);
  }
}

std::vector<TStateFileEntry> FilesIn(const std::string& folder) {
  std::vector<TStateFileEntry> files;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_type == DT_REG) {
      files.push_back({entry->d_name});
      continue;
    }
    if (entry->d_type != DT_UNKNOWN) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      files.push_back({entry->d_name, static_cast<std::int64_t>(st.st_size)});
    }
  }
  return files;
}

std::int64_t FileLength(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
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
