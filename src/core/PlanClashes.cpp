// PlanClashes: the new names of a plan that a run would find taken.
#include "core/PlanClashes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <string_view>

namespace sequora {
namespace {

constexpr std::uint32_t kNoRow = ~std::uint32_t{0};

// Rows by a name in a folder: an open table of row numbers (4 bytes a slot, at most half full),
// whose keys are read from the rows themselves, so that a million rows cost 8 MB rather than a
// node with its own copy of the key each. The first row given a key keeps it.
template <class TKeyOf>
class TRowsByName {
 public:
  TRowsByName(std::size_t rows, TKeyOf keyOf)
      : slots_(std::bit_ceil(std::max<std::size_t>(16, rows * 2)), kNoRow),
        mask_(slots_.size() - 1),
        keyOf_(keyOf) {}

  // The row that holds the key, or kNoRow.
  std::uint32_t Find(std::uint32_t folder, std::string_view name) const {
    for (std::size_t at = HashOf(folder, name) & mask_;; at = (at + 1) & mask_) {
      const std::uint32_t row = slots_[at];
      if (row == kNoRow || Holds(row, folder, name)) return row;
    }
  }
  // Gives the key to `row` unless a row holds it already; returns that row, or kNoRow.
  std::uint32_t Add(std::uint32_t folder, std::string_view name, std::uint32_t row) {
    for (std::size_t at = HashOf(folder, name) & mask_;; at = (at + 1) & mask_) {
      const std::uint32_t held = slots_[at];
      if (held == kNoRow) {
        slots_[at] = row;
        return kNoRow;
      }
      if (Holds(held, folder, name)) return held;
    }
  }

 private:
  static std::size_t HashOf(std::uint32_t folder, std::string_view name) {
    return std::hash<std::string_view>()(name) ^ (folder * std::size_t{0x9E3779B97F4A7C15});
  }
  bool Holds(std::uint32_t row, std::uint32_t folder, std::string_view name) const {
    const auto [rowFolder, rowName] = keyOf_(row);
    return rowFolder == folder && rowName == name;
  }

  std::vector<std::uint32_t> slots_;
  std::size_t mask_;
  TKeyOf keyOf_;
};

}  // namespace

std::vector<TRowErrorKind> FindClashes(const TFileList& list, const TNewNames& names,
                                       TRunOrder order) {
  const std::size_t count = list.Count();
  // Each folder by the first of its texts that leads to the same folder.
  std::vector<std::uint32_t> folderOf(list.FolderCount());
  for (std::size_t f = 0; f < list.FolderCount(); ++f) {
    folderOf[f] = static_cast<std::uint32_t>(f);
    const platform::TFileIdentity& id = list.FolderAt(f).Identity();
    if (!id.Known()) continue;
    for (std::size_t g = 0; g < f; ++g) {
      if (list.FolderAt(g).Identity() == id) {
        folderOf[f] = folderOf[g];
        break;
      }
    }
  }

  const auto folderAt = [&](std::size_t i) { return folderOf[list.FolderIndex(i)]; };
  const auto oldKey = [&](std::uint32_t i) { return std::pair(folderAt(i), list.OldName(i)); };
  const auto newKey = [&](std::uint32_t i) { return std::pair(folderAt(i), names[i]); };
  TRowsByName oldNames(count, oldKey);
  TRowsByName newNames(count, newKey);
  for (std::size_t i = 0; i < count; ++i)
    oldNames.Add(folderAt(i), list.OldName(i), static_cast<std::uint32_t>(i));

  std::vector<TRowErrorKind> kinds;
  const auto mark = [&](std::size_t i, TRowErrorKind kind) {
    if (kinds.empty()) kinds.resize(count, TRowErrorKind::None);
    kinds[i] = kind;
  };
  // A name a row keeps is held from first to last; every other new name is taken by the first
  // row that gets it.
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == list.OldName(i))
      newNames.Add(folderAt(i), names[i], static_cast<std::uint32_t>(i));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view newName = names[i];
    if (newName == list.OldName(i)) continue;
    const std::uint32_t folder = folderAt(i);
    const std::uint32_t given = newNames.Add(folder, newName, static_cast<std::uint32_t>(i));
    if (given != kNoRow) {
      mark(i, names[given] == list.OldName(given) ? TRowErrorKind::NameHeldBySet
                                                  : TRowErrorKind::NameGivenTwice);
      continue;
    }
    const std::uint32_t holder = oldNames.Find(folder, newName);
    if (holder != kNoRow) {
      if (order == TRunOrder::List && holder > i) mark(i, TRowErrorKind::NameHeldBySet);
      continue;
    }
    const auto held = list.Folder(i).Identify(newName);
    if (held && !held->Identity.IsSameFileAs(list.Identity(i)))
      mark(i, TRowErrorKind::NameTakenOutsideSet);
  }
  // A row that cannot leave its name keeps it from the row that wanted it, and so on down the
  // chain.
  for (bool changed = !kinds.empty(); changed;) {
    changed = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (kinds[i] != TRowErrorKind::None || names[i] == list.OldName(i)) continue;
      const std::uint32_t holder = oldNames.Find(folderAt(i), names[i]);
      if (holder != kNoRow && kinds[holder] != TRowErrorKind::None) {
        kinds[i] = TRowErrorKind::NameHeldBySet;
        changed = true;
      }
    }
  }
  return kinds;
}

}  // namespace sequora
