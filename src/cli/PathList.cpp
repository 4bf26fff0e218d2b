// PathList: the paths of a --files-from source, read in blocks.
#include "cli/PathList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/Utf16.h"
#endif

#include "cli/Exit.h"

namespace sequora {

namespace {

// Hands every complete entry of `bytes` to `add`; returns where the unfinished last one starts.
std::size_t SplitEntries(std::string_view bytes, char separator, bool nullSeparated,
                         const std::function<void(std::string_view)>& add) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find(separator, start);
    if (end == std::string_view::npos) return start;
    std::size_t stop = end;
    if (!nullSeparated && stop > start && bytes[stop - 1] == '\r') --stop;
    if (stop > start) add(bytes.substr(start, stop - start));
    start = end + 1;
  }
}

}  // namespace

void ReadPathList(const std::string& name, bool nullSeparated,
                  const std::function<void(std::string_view)>& add) {
  const auto unreadable = [&] {
    return TUsageError(
        std::string("cannot read '").append(name).append("': ").append(std::strerror(errno)));
  };
  using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  std::FILE* stream = nullptr;
  TFile owned(nullptr, &std::fclose);
  if (name == "-") {
    stream = stdin;
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else {
#ifdef _WIN32
    owned.reset(_wfopen(Widen(name).c_str(), L"rb"));
#else
    owned.reset(std::fopen(name.c_str(), "rb"));
#endif
    if (!owned) throw unreadable();
    stream = owned.get();
  }
  // Read in blocks: a list of a million paths is never held whole. A path cut by the end of a
  // block waits at the buffer's start for the rest of it.
  const char separator = nullSeparated ? '\0' : '\n';
  std::string buffer;
  std::size_t kept = 0;
  constexpr std::size_t kBlock = 1 << 16;
  while (true) {
    buffer.resize(kept + kBlock);
    const std::size_t got = std::fread(buffer.data() + kept, 1, kBlock, stream);
    if (got == 0) break;
    const std::string_view filled(buffer.data(), kept + got);
    const std::size_t rest = SplitEntries(filled, separator, nullSeparated, add);
    kept = filled.size() - rest;
    std::memmove(buffer.data(), buffer.data() + rest, kept);
  }
  if (std::ferror(stream)) throw unreadable();
  std::string_view last(buffer.data(), kept);
  if (!nullSeparated && !last.empty() && last.back() == '\r') last.remove_suffix(1);
  if (!last.empty()) add(last);
}

}  // namespace sequora
