// FolderListing: the names a folder holds, read once.
#include "core/run/FolderListing.h"

#include <cstring>

namespace sequora {
namespace {

// Whether a name missing from a folder's listing is a name nothing holds: printable ASCII
// without '~' (which some file systems give short names with) and without a trailing dot or
// space (which some drop when they look a name up). Any other name is looked up itself.
bool ListingDecides(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '~') return false;
  }
  return true;
}

// A hash of an ASCII name with the letters of either case alike (a file system may ignore
// case), or none for a name with a byte beyond ASCII. Eight bytes at a time: in each word the
// upper-case letters get their 0x20 bit, then the word is mixed in.
std::optional<std::uint64_t> FoldedHash(std::string_view name) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x80 * kOnes;
  std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15u;
  std::uint64_t beyond = 0;
  const auto mix = [&](std::uint64_t word) {
    beyond |= word;
    // With every byte below 0x80 the sums carry into no other byte.
    const std::uint64_t fromA = word + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = word + (0x80 - 'Z' - 1) * kOnes;
    word |= (fromA & ~pastZ & kHigh) >> 2;
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 29;
  };
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    mix(word);
  }
  if (i < name.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + i, name.size() - i);
    mix(word);
  }
  if (beyond & kHigh) return std::nullopt;
  hash = (hash ^ (hash >> 32)) * 0xD6E8FEB86659FD93u;
  return hash ^ (hash >> 32);
}

// What the table keeps of a name's hash: its upper half, never 0 (the empty slot). Two names
// that share it are one to the table; a name that only shares it with a listed one is looked up
// (a few in a million), never taken for free.
std::uint32_t KeyOf(std::uint64_t hash) {
  const auto key = static_cast<std::uint32_t>(hash >> 32);
  return key == 0 ? 1 : key;
}

std::size_t SlotOf(std::uint32_t key, std::size_t size) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * size) >> 32);
}

bool Put(std::vector<std::uint32_t>& slots, std::uint32_t key) {
  for (std::size_t at = SlotOf(key, slots.size());; at = (at + 1) & (slots.size() - 1)) {
    if (slots[at] == key) return false;
    if (slots[at] == 0) {
      slots[at] = key;
      return true;
    }
  }
}

}  // namespace

TFolderListing::TFolderListing(std::size_t expected) {
  std::size_t size = 16;
  while (size * 3 < expected * 4) size *= 2;
  slots_.assign(size, 0);
}

std::optional<TFolderListing> TFolderListing::Of(const platform::TPinnedFolder& folder,
                                                 std::size_t expected, std::size_t most) {
  TFolderListing names(expected);
  const bool listed = folder.ListNames([&](std::string_view name) {
    const std::optional<std::uint64_t> hash = FoldedHash(name);
    if (!hash || names.count_ == most) return false;
    names.Add(*hash);
    return true;
  });
  if (!listed) return std::nullopt;
  return names;
}

bool TFolderListing::Lacks(std::string_view name) const {
  return ListingDecides(name) && !Holds(*FoldedHash(name));
}

void TFolderListing::Add(std::uint64_t hash) {
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  if (Put(slots_, KeyOf(hash))) ++count_;
}

bool TFolderListing::Holds(std::uint64_t hash) const {
  const std::uint32_t key = KeyOf(hash);
  for (std::size_t at = SlotOf(key, slots_.size());; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at] == key) return true;
    if (slots_[at] == 0) return false;
  }
}

void TFolderListing::Grow() {
  std::vector<std::uint32_t> grown(slots_.size() * 2, 0);
  for (const std::uint32_t key : slots_) {
    if (key != 0) Put(grown, key);
  }
  slots_ = std::move(grown);
}

}  // namespace sequora
