// PlanClashes: the new names of a plan that a run would find taken.
#include "core/PlanClashes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/RowTable.h"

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

  // The rows of one folder (`rows`, n of them), whose names meet only each other's and the
  // folder's.
  void FindInFolder(const std::uint32_t* rows, std::size_t n) {
    // Two tables of this folder's rows: by old name and by new name.
    TRowTable oldNames(n), newNames(n);
    const auto oldNameIs = [this](std::string_view name) {
      return [this, name](std::uint32_t row) { return list_.OldName(row) == name; };
    };
    const auto newNameIs = [this](std::string_view name) {
      return [this, name](std::uint32_t row) { return names_[row] == name; };
    };
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view name = list_.OldName(rows[k]);
      oldNames.Add(NameHash(name), rows[k], oldNameIs(name));
    }
    // A name a row keeps is held from first to last; every other new name is taken by the
    // first row that gets it.
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view name = names_[rows[k]];
      if (name == list_.OldName(rows[k])) newNames.Add(NameHash(name), rows[k], newNameIs(name));
    }
    std::optional<std::vector<std::uint64_t>> listing;
    bool listed = false;
    bool marked = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t i = rows[k];
      const std::string_view name = names_[i];
      if (name == list_.OldName(i)) continue;
      const std::uint64_t hash = NameHash(name);
      const std::uint32_t given = newNames.Add(hash, i, newNameIs(name));
      if (given != kNoRow) {
        Mark(i, names_[given] == list_.OldName(given) ? TRowErrorKind::NameHeldBySet
                                                      : TRowErrorKind::NameGivenTwice);
        marked = true;
        continue;
      }
      const std::uint32_t holder = oldNames.Find(hash, oldNameIs(name));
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
      if (listing && ListingDecides(name) &&
          !std::binary_search(listing->begin(), listing->end(), FoldedHash(name)))
        continue;
      const auto held = list_.Folder(i).Identify(name);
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
        const std::string_view name = names_[i];
        if (kinds_[i] != TRowErrorKind::None || name == list_.OldName(i)) continue;
        const std::uint32_t holder = oldNames.Find(NameHash(name), oldNameIs(name));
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
