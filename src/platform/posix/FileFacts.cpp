// FileFacts (POSIX): stat and access checks mapped onto the Windows attribute bits.
#include "platform/FileFacts.h"

#include <cerrno>
#include <ctime>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/OpenForReading.h"

namespace sequora::platform {
namespace {

// A dot name is hidden; "." and ".." name folders by their place, not their own name, so they
// are not. Trailing separators ("photos/.cache/") do not hide the name.
bool NameIsHidden(const std::string& path) {
  const std::size_t nameEnd = path.find_last_not_of('/');
  if (nameEnd == std::string::npos) return false;
  const std::size_t slash = path.find_last_of('/', nameEnd);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(nameStart, nameEnd + 1 - nameStart);
  return name[0] == '.' && name != "." && name != "..";
}

// R means the current user may not write it. Only a refusal counts: a dangling link, whose
// target is missing, is not thereby read-only.
bool IsReadOnly(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY;
}

std::optional<TLocalTime> LocalTimeOf(std::time_t t) {
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return TLocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Whether the current user may open a regular file for reading, decided from its owner and mode
// where they settle it: only the owner's bits count for the owner (access lists included), and a
// privileged user reads any file that has a read bit. Everything else asks the system's own
// access check. Listing 100,000 files then costs one stat and one access call per file, and no
// file is opened just to list it.
bool MayReadRegular(const struct stat& st, const std::string& path) {
  static const uid_t effectiveUser = ::geteuid();
  if (st.st_uid == effectiveUser && effectiveUser != 0) return (st.st_mode & S_IRUSR) != 0;
  if (effectiveUser == 0 && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0) return true;
  return MayRead(path);
}

}  // namespace

TFileFacts ReadFileFacts(const std::string& path) {
  TFileFacts facts;
  struct stat st {};
  // Follow links, as a file manager shows a link by its target. A dangling link still exists
  // as a name that can be renamed, so it is described by the link itself and marked unreadable.
  bool dangling = false;
  if (::stat(path.c_str(), &st) != 0) {
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return facts;
    dangling = true;
  }

  std::int32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (IsReadOnly(path)) attributes |= kAttrReadOnly;
  if (NameIsHidden(path)) attributes |= kAttrHidden;
  facts.Attributes = attributes;
  if (S_ISDIR(st.st_mode)) return facts;

  facts.Time = LocalTimeOf(st.st_mtime);
  if (dangling) {
    facts.ReadError = true;
  } else if (S_ISREG(st.st_mode)) {
    facts.ReadError = !MayReadRegular(st, path);
    if (!facts.ReadError) facts.Size = static_cast<std::int64_t>(st.st_size);
  } else {
    facts.ReadError = !MayRead(path);
  }
  return facts;
}

}  // namespace sequora::platform
