// PlanClashes: the new names of a plan that a run would find taken.
#include "core/PlanClashes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <cstdint>
#include <functional>
#include <utility>
#include <string_view>

namespace sequora {
namespace {

constexpr std::uint32_t kNoRow = ~std::uint32_t{0};

// Rows by a name in a folder: an open table of row numbers (4 bytes a slot, at most three
// quarters full), whose keys are read from the rows themselves, so that a million rows cost
// 5.3 MB rather than a node with its own copy of the key each. The first row given a key keeps
// it.
template <class TKeyOf>
class TRowsByName {
 public:
  TRowsByName(std::size_t rows, TKeyOf keyOf)
      : slots_(std::max<std::size_t>(16, rows + rows / 3 + 1), kNoRow), keyOf_(keyOf) {}

  // The row that holds the key, or kNoRow.
  std::uint32_t Find(std::uint32_t folder, std::string_view name) const {
    for (std::size_t at = SlotOf(folder, name);; at = Next(at)) {
      const std::uint32_t row = slots_[at];
      if (row == kNoRow || Holds(row, folder, name)) return row;
    }
  }
  // Gives the key to `row` unless a row holds it already; returns that row, or kNoRow.
  std::uint32_t Add(std::uint32_t folder, std::string_view name, std::uint32_t row) {
    for (std::size_t at = SlotOf(folder, name);; at = Next(at)) {
      const std::uint32_t held = slots_[at];
      if (held == kNoRow) {
        slots_[at] = row;
        return kNoRow;
      }
      if (Holds(held, folder, name)) return held;
    }
  }

 private:
  // The hash scaled to the table's size (its high bits decide), and the slot after a slot.
  std::size_t SlotOf(std::uint32_t folder, std::string_view name) const {
    const std::uint64_t hash =
        std::hash<std::string_view>()(name) ^ (folder * std::uint64_t{0x9E3779B97F4A7C15});
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * slots_.size()) >> 64);
  }
  std::size_t Next(std::size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }
  bool Holds(std::uint32_t row, std::uint32_t folder, std::string_view name) const {
    const auto [rowFolder, rowName] = keyOf_(row);
    return rowFolder == folder && rowName == name;
  }

  std::vector<std::uint32_t> slots_;
  TKeyOf keyOf_;
};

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

// A name's hash with ASCII letters of either case alike (a file system may ignore case).
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
    hash = (hash ^ byte) * 1099511628211u;
  }
  return hash;
}

// The names a folder holds as sorted FoldedHash values; none when the folder cannot be listed,
// holds more than `most` names (looking each row's name up costs less then) or a name beyond
// ASCII (which a file system that ignores case may fold to an ASCII one).
std::optional<std::vector<std::uint64_t>> ListingOf(const platform::TPinnedFolder& folder,
                                                    std::size_t most) {
  std::vector<std::uint64_t> hashes;
  const bool listed = folder.ListNames([&](std::string_view name) {
    for (const char c : name) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    if (hashes.size() == most) return false;
    hashes.push_back(FoldedHash(name));
    return true;
  });
  if (!listed) return std::nullopt;
  std::sort(hashes.begin(), hashes.end());
  return hashes;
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

  void FindInFolder(const std::uint32_t* rows, std::size_t n) {
    const auto oldKey = [this](std::uint32_t i) {
      return std::pair(FolderAt(i), list_.OldName(i));
    };
    const auto newKey = [this](std::uint32_t i) { return std::pair(FolderAt(i), names_[i]); };
    TRowsByName oldNames(n, oldKey);
    TRowsByName newNames(n, newKey);
    const std::uint32_t folder = FolderAt(rows[0]);
    for (std::size_t k = 0; k < n; ++k) oldNames.Add(folder, list_.OldName(rows[k]), rows[k]);
    // A name a row keeps is held from first to last; every other new name is taken by the
    // first row that gets it.
    for (std::size_t k = 0; k < n; ++k) {
      if (names_[rows[k]] == list_.OldName(rows[k])) newNames.Add(folder, names_[rows[k]], rows[k]);
    }
    std::optional<std::vector<std::uint64_t>> listing;
    bool listed = false;
    bool marked = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t i = rows[k];
      const std::string_view newName = names_[i];
      if (newName == list_.OldName(i)) continue;
      const std::uint32_t given = newNames.Add(folder, newName, i);
      if (given != kNoRow) {
        Mark(i, names_[given] == list_.OldName(given) ? TRowErrorKind::NameHeldBySet
                                                      : TRowErrorKind::NameGivenTwice);
        marked = true;
        continue;
      }
      const std::uint32_t holder = oldNames.Find(folder, newName);
      if (holder != kNoRow) {
        if (order_ == TRunOrder::List && holder > i) {
          Mark(i, TRowErrorKind::NameHeldBySet);
          marked = true;
        }
        continue;
      }
      if (!listed && n >= kListedFrom) {
        listing = ListingOf(list_.Folder(i), n * 16 + 64);
        listed = true;
      }
      if (listing && ListingDecides(newName) &&
          !std::binary_search(listing->begin(), listing->end(), FoldedHash(newName)))
        continue;
      const auto held = list_.Folder(i).Identify(newName);
      if (held && !held->Identity.IsSameFileAs(list_.Identity(i))) {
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
        if (kinds_[i] != TRowErrorKind::None || names_[i] == list_.OldName(i)) continue;
        const std::uint32_t holder = oldNames.Find(folder, names_[i]);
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
