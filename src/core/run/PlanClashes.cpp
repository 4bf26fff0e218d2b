// PlanClashes: the new names of a plan that a run would find taken.
#include "core/run/PlanClashes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/list/RowTable.h"
#include "platform/FileNames.h"

namespace sequora {
namespace {

constexpr std::uint32_t kNoRow = TRowTable::kNoRow;

std::uint64_t NameHash(std::string_view name) { return std::hash<std::string_view>()(name); }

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

// A set of FoldedHash values: an open table whose empty slot is 0 (a hash of 0 is kept as 1),
// at most three quarters full.
class TFoldedNames {
 public:
  explicit TFoldedNames(std::size_t expected) {
    std::size_t size = 16;
    while (size * 3 < expected * 4) size *= 2;
    slots_.assign(size, 0);
  }
  void Add(std::uint64_t hash) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    if (Put(slots_, hash)) ++count_;
  }
  bool Holds(std::uint64_t hash) const {
    const std::uint64_t key = hash == 0 ? 1 : hash;
    for (std::size_t at = SlotOf(key, slots_.size());; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == key) return true;
      if (slots_[at] == 0) return false;
    }
  }
  std::size_t size() const { return count_; }

 private:
  static std::size_t SlotOf(std::uint64_t key, std::size_t size) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(key) * size) >> 64);
  }
  static bool Put(std::vector<std::uint64_t>& slots, std::uint64_t hash) {
    const std::uint64_t key = hash == 0 ? 1 : hash;
    for (std::size_t at = SlotOf(key, slots.size());; at = (at + 1) & (slots.size() - 1)) {
      if (slots[at] == key) return false;
      if (slots[at] == 0) {
        slots[at] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> grown(slots_.size() * 2, 0);
    for (const std::uint64_t key : slots_) {
      if (key != 0) Put(grown, key);
    }
    slots_ = std::move(grown);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

// The names a folder holds; none when the folder cannot be listed, holds more than `most`
// names (looking each row's name up costs less then) or a name beyond ASCII (which a file
// system that ignores case may fold to an ASCII one). `rows` is how many the folder has in the
// list, all of which it holds.
std::optional<TFoldedNames> ListingOf(const platform::TPinnedFolder& folder, std::size_t rows,
                                      std::size_t most) {
  TFoldedNames names(rows);
  const bool listed = folder.ListNames([&](std::string_view name) {
    const std::optional<std::uint64_t> hash = FoldedHash(name);
    if (!hash || names.size() == most) return false;
    names.Add(*hash);
    return true;
  });
  if (!listed) return std::nullopt;
  return names;
}

// Folders with fewer rows have each new name looked up; from this many, the folder is listed
// once, and only names the listing has (or cannot decide) are looked up.
constexpr std::size_t kListedFrom = 32;

class TClashFinder {
 public:
  TClashFinder(const TFileList& list, const TNewNames& names, TRunOrder order)
      : list_(list), names_(names), order_(order) {}

  std::vector<TRowErrorKind> Find() {
    SameFolders();
    // The rows folder by folder, each folder's in list order: names meet only in one folder, so
    // the tables need hold one folder's rows at a time.
    const std::size_t count = list_.Count();
    std::vector<std::uint32_t> firstOf(list_.FolderCount() + 1, 0);
    for (std::size_t i = 0; i < count; ++i) ++firstOf[FolderAt(i) + 1];
    for (std::size_t f = 1; f < firstOf.size(); ++f) firstOf[f] += firstOf[f - 1];
    std::vector<std::uint32_t> rows(count);
    std::vector<std::uint32_t> next(firstOf.begin(), firstOf.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      rows[next[FolderAt(i)]++] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t>().swap(next);
    for (std::size_t f = 0; f + 1 < firstOf.size(); ++f) {
      if (firstOf[f] < firstOf[f + 1])
        FindInFolder(rows.data() + firstOf[f], firstOf[f + 1] - firstOf[f]);
    }
    return std::move(kinds_);
  }

 private:
  // Each folder by the first of its texts that leads to the same folder.
  void SameFolders() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> byIdentity;
    folderOf_.resize(list_.FolderCount());
    for (std::size_t f = 0; f < list_.FolderCount(); ++f) {
      folderOf_[f] = static_cast<std::uint32_t>(f);
      const platform::TFileIdentity& id = list_.FolderAt(f).Identity();
      if (!id.Known()) continue;
      const auto [found, first] =
          byIdentity.emplace(std::pair(id.Device, id.Index), static_cast<std::uint32_t>(f));
      if (!first && list_.FolderAt(found->second).Identity() == id) folderOf_[f] = found->second;
    }
  }
  std::uint32_t FolderAt(std::size_t i) const { return folderOf_[list_.FolderIndex(i)]; }
  void Mark(std::size_t i, TRowErrorKind kind) {
    if (kinds_.empty()) kinds_.resize(list_.Count(), TRowErrorKind::None);
    kinds_[i] = kind;
  }

  // The rows of one folder (`rows`, n of them), whose names meet only each other's and the
  // folder's. In a folder that ignores case the names meet by their folded texts: two new names
  // that differ only in case are one name there, and a row whose new name differs from its old
  // one only in case keeps its entry.
  void FindInFolder(const std::uint32_t* rows, std::size_t n) {
    const bool fold = list_.Folder(rows[0]).Traits().IgnoresCase;
    std::unordered_map<std::uint32_t, std::pair<std::string, std::string>> folded;
    if (fold) {
      for (std::size_t k = 0; k < n; ++k) {
        folded.emplace(rows[k], std::pair(platform::FoldedFileName(list_.OldName(rows[k])),
                                          platform::FoldedFileName(names_[rows[k]])));
      }
    }
    const auto oldKey = [&](std::uint32_t row) -> std::string_view {
      return fold ? std::string_view(folded.at(row).first) : list_.OldName(row);
    };
    const auto newKey = [&](std::uint32_t row) -> std::string_view {
      return fold ? std::string_view(folded.at(row).second) : names_[row];
    };
    // Two tables of this folder's rows: by old name and by new name.
    TRowTable oldNames(n), newNames(n);
    const auto oldNameIs = [&](std::string_view key) {
      return [&, key](std::uint32_t row) { return oldKey(row) == key; };
    };
    const auto newNameIs = [&](std::string_view key) {
      return [&, key](std::uint32_t row) { return newKey(row) == key; };
    };
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view key = oldKey(rows[k]);
      oldNames.Add(NameHash(key), rows[k], oldNameIs(key));
    }
    // A name a row keeps is held from first to last; every other new name is taken by the
    // first row that gets it.
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view key = newKey(rows[k]);
      if (key == oldKey(rows[k])) newNames.Add(NameHash(key), rows[k], newNameIs(key));
    }
    std::optional<TFoldedNames> listing;
    bool listed = false;
    bool marked = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t i = rows[k];
      const std::string_view name = names_[i];
      const std::string_view key = newKey(i);
      if (key == oldKey(i)) continue;
      const std::uint64_t hash = NameHash(key);
      const std::uint32_t given = newNames.Add(hash, i, newNameIs(key));
      if (given != kNoRow) {
        Mark(i, newKey(given) == oldKey(given) ? TRowErrorKind::NameHeldBySet
                                               : TRowErrorKind::NameGivenTwice);
        marked = true;
        continue;
      }
      const std::uint32_t holder = oldNames.Find(hash, oldNameIs(key));
      if (holder != kNoRow) {
        if (order_ == TRunOrder::List && holder > i) {
          Mark(i, TRowErrorKind::NameHeldBySet);
          marked = true;
        }
        continue;
      }
      if (!listed && n >= kListedFrom) {
        listing = ListingOf(list_.Folder(i), n, n * 16 + 64);
        listed = true;
      }
      if (listing && ListingDecides(name) && !listing->Holds(*FoldedHash(name))) continue;
      const auto held = list_.Folder(i).Identify(name);
      if (held && !platform::IsTheFile(list_.Expected(i), *held)) {
        Mark(i, TRowErrorKind::NameTakenOutsideSet);
        marked = true;
      }
    }
    // A row that cannot leave its name keeps it from the row that wanted it, and so on down
    // the chain.
    for (bool changed = marked; changed;) {
      changed = false;
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = rows[k];
        const std::string_view key = newKey(i);
        if (kinds_[i] != TRowErrorKind::None || key == oldKey(i)) continue;
        const std::uint32_t holder = oldNames.Find(NameHash(key), oldNameIs(key));
        if (holder != kNoRow && kinds_[holder] != TRowErrorKind::None) {
          kinds_[i] = TRowErrorKind::NameHeldBySet;
          changed = true;
        }
      }
    }
  }

  const TFileList& list_;
  const TNewNames& names_;
  TRunOrder order_;
  std::vector<std::uint32_t> folderOf_;
  std::vector<TRowErrorKind> kinds_;
};

}  // namespace

std::vector<TRowErrorKind> FindClashes(const TFileList& list, const TNewNames& names,
                                       TRunOrder order) {
  return TClashFinder(list, names, order).Find();
}

}  // namespace sequora
