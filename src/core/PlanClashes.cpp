// PlanClashes: the new names of a plan that a run would find taken.
#include "core/PlanClashes.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace sequora {
namespace {

struct TNameInFolder {
  std::uint32_t Folder;
  std::string_view Name;
  bool operator==(const TNameInFolder&) const = default;
};

struct TNameInFolderHash {
  std::size_t operator()(const TNameInFolder& key) const {
    return std::hash<std::string_view>()(key.Name) * 31 + key.Folder;
  }
};

using TNameMap = std::unordered_map<TNameInFolder, std::uint32_t, TNameInFolderHash>;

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

  TNameMap oldNames, newNames;
  oldNames.reserve(count);
  newNames.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    oldNames.emplace(TNameInFolder{folderOf[list.FolderIndex(i)], list.OldName(i)},
                     static_cast<std::uint32_t>(i));
  }

  std::vector<TRowErrorKind> kinds;
  const auto mark = [&](std::size_t i, TRowErrorKind kind) {
    if (kinds.empty()) kinds.resize(count, TRowErrorKind::None);
    kinds[i] = kind;
  };
  // A name a row keeps is held from first to last; every other new name is taken by the first
  // row that gets it.
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == list.OldName(i))
      newNames.emplace(TNameInFolder{folderOf[list.FolderIndex(i)], names[i]},
                       static_cast<std::uint32_t>(i));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view newName = names[i];
    if (newName == list.OldName(i)) continue;
    const std::uint32_t folder = folderOf[list.FolderIndex(i)];
    const auto [given, first] =
        newNames.emplace(TNameInFolder{folder, newName}, static_cast<std::uint32_t>(i));
    if (!first) {
      const std::size_t j = given->second;
      mark(i, names[j] == list.OldName(j) ? TRowErrorKind::NameHeldBySet
                                          : TRowErrorKind::NameGivenTwice);
      continue;
    }
    const auto holder = oldNames.find(TNameInFolder{folder, newName});
    if (holder != oldNames.end()) {
      if (order == TRunOrder::List && holder->second > i) mark(i, TRowErrorKind::NameHeldBySet);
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
      const auto holder = oldNames.find(TNameInFolder{folderOf[list.FolderIndex(i)], names[i]});
      if (holder != oldNames.end() && kinds[holder->second] != TRowErrorKind::None) {
        kinds[i] = TRowErrorKind::NameHeldBySet;
        changed = true;
      }
    }
  }
  return kinds;
}

}  // namespace sequora
