// PlanClashes: the new names of a plan that a run would find taken.
#include "core/run/PlanClashes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/list/RowTable.h"
#include "core/run/FolderListing.h"
#include "platform/FileNames.h"

namespace sequora {
namespace {

constexpr std::uint32_t kNoRow = TRowTable::kNoRow;

std::uint64_t NameHash(std::string_view name) { return std::hash<std::string_view>()(name); }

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
    std::optional<TFolderListing> listing;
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
        listing = TFolderListing::Of(list_.Folder(i), n, n * 16 + 64);
        listed = true;
      }
      if (listing && listing->Lacks(name)) continue;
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
