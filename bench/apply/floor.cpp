// floor: the least a numbered rename can do; lists a folder, sorts the names, and per file does
// one lstat and one rename that never replaces, to "<number padded to 6><extension>".
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: apply_floor FOLDER\n");
    return 2;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(argv[1]), &closedir);
  if (!folder) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  std::sort(names.begin(), names.end());
  const int fd = dirfd(folder.get());
  int failed = 0;
  char target[4096];
  for (std::size_t i = 0; i < names.size(); ++i) {
    struct stat facts;
    if (fstatat(fd, names[i].c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
      ++failed;
      continue;
    }
    const std::size_t dot = names[i].rfind('.');
    const char* extension = dot == std::string::npos ? "" : names[i].c_str() + dot;
    std::snprintf(target, sizeof target, "%06zu%s", i + 1, extension);
    if (renameat2(fd, names[i].c_str(), fd, target, RENAME_NOREPLACE) != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
