// FuzzFolder: a private folder of a fuzz target's own.
#include "FuzzFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace sequora::fuzz {

namespace {

struct TFolder {
  std::string Path;
  TFolder() {
    // In memory where there is such a folder: the records written are synced, which costs a
    // disk write each time elsewhere.
    std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/sequora-fuzz-XXXXXX"
                                                          : "/tmp/sequora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Path = pattern;
  }
  ~TFolder() {
    Empty();
    ::rmdir(Path.c_str());
  }
};

TFolder& Instance() {
  static TFolder folder;
  return folder;
}

}  // namespace

const std::string& Folder() { return Instance().Path; }

std::string WriteFile(const std::string& name, const unsigned char* data, std::size_t size) {
  const std::string path = Folder() + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, data + done, size - done);
    if (written <= 0) std::abort();
    done += static_cast<std::size_t>(written);
  }
  ::close(fd);
  return path;
}

void Empty() {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Folder().c_str()), &::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlink((Folder() + "/" + name).c_str());
  }
}

}  // namespace sequora::fuzz
