// FolderListing: the names a folder holds, read once, to tell which of many names nothing there
// holds without looking each one up (on a network file system every look is a round trip).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/PinnedFolder.h"

namespace sequora {

// Where fewer names are to be looked for in a folder, each is looked up; from this many, the
// folder is listed once and only the names its listing holds (or cannot decide) are looked up.
inline constexpr std::size_t kListedFrom = 32;

class TFolderListing {
 public:
  // The names `folder` holds; none when it cannot be listed, holds more than `most` names
  // (looking each name up costs less then) or a name beyond ASCII (which a file system that
  // ignores case may fold to an ASCII one). `expected`: about how many names it holds.
  static std::optional<TFolderListing> Of(const platform::TPinnedFolder& folder,
                                          std::size_t expected, std::size_t most);

  // True when nothing in the folder held `name`, in any case, as it was listed; false when a
  // look at the name itself must tell.
  bool Lacks(std::string_view name) const;

 private:
  explicit TFolderListing(std::size_t expected);
  // An open table of the upper halves of folded name hashes (KeyOf), whose empty slot is 0, at
  // most three quarters full: 4 bytes a slot, so that a folder of a million names costs 8 MiB.
  void Add(std::uint64_t hash);
  bool Holds(std::uint64_t hash) const;
  void Grow();

  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace sequora
