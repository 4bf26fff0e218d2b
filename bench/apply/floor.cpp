// floor: the least a numbered rename can do; lists a folder, sorts the names, and per file does
// one lstat and one rename that never replaces, to "<number padded to 6><extension>".
//   apply_floor FOLDER           by name inside the open folder
//   apply_floor --paths FOLDER   by full path, as a tool given paths does
//   apply_floor --checked FOLDER by full path, and each file's identity looked at once more
//                                right before its rename (what a careful run must at least add)
//   apply_floor --synced RECORD FROM TO
//                                one file: a new small record (RECORD.<pid>.<time>) written and
//                                synced with its folder, then one rename by full path (what a
//                                recorded run must at least add to a bare rename)
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int Numbered(const char* path, bool byFullPath, bool checked = false) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path), &closedir);
  if (!folder) {
    std::perror(path);
    return 2;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  std::sort(names.begin(), names.end());
  const int fd = byFullPath ? AT_FDCWD : dirfd(folder.get());
  const std::string prefix = byFullPath ? std::string(path) + "/" : std::string();
  int failed = 0;
  char target[4096];
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string source = prefix + names[i];
    struct stat facts;
    if (fstatat(fd, source.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
      ++failed;
      continue;
    }
    const std::size_t dot = names[i].rfind('.');
    const char* extension = dot == std::string::npos ? "" : names[i].c_str() + dot;
    std::snprintf(target, sizeof target, "%s%06zu%s", prefix.c_str(), i + 1, extension);
    struct stat now;
    if (checked && (fstatat(fd, source.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                    now.st_ino != facts.st_ino || now.st_dev != facts.st_dev)) {
      ++failed;
      continue;
    }
    if (renameat2(fd, source.c_str(), fd, target, RENAME_NOREPLACE) != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

int Synced(const char* base, const char* from, const char* to) {
  // A new file each time, as each run's record is: its folder's sync then has an entry to write.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::string record = std::string(base) + "." + std::to_string(getpid()) + "." +
                             std::to_string(now.tv_sec) + std::to_string(now.tv_nsec);
  const int file = open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) {
    std::perror(record.c_str());
    return 2;
  }
  char line[300];
  std::memset(line, 'x', sizeof line);
  line[sizeof line - 1] = '\n';
  const bool written = write(file, line, sizeof line) == sizeof line && fdatasync(file) == 0;
  close(file);
  std::string folderPath(record);
  const std::size_t slash = folderPath.rfind('/');
  folderPath = slash == std::string::npos ? "." : folderPath.substr(0, slash);
  const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = folder >= 0 && fsync(folder) == 0;
  if (folder >= 0) close(folder);
  struct stat facts;
  if (!written || !synced || lstat(from, &facts) != 0) return 1;
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return Numbered(argv[1], false);
  if (argc == 3 && std::strcmp(argv[1], "--paths") == 0) return Numbered(argv[2], true);
  if (argc == 3 && std::strcmp(argv[1], "--checked") == 0) return Numbered(argv[2], true, true);
  if (argc == 5 && std::strcmp(argv[1], "--synced") == 0) return Synced(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: apply_floor [--paths | --checked] FOLDER | --synced RECORD FROM TO\n");
  return 2;
}
