// EntryPaths: what a typed or listed path becomes as a row.
#include "cli/EntryPaths.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

#include "cli/Exit.h"
#include "components/kcConst.h"
#include "components/kcUtils.h"
#include "core/list/RowTable.h"
#include "platform/FileNames.h"

namespace sequora {
namespace {

constexpr std::string_view kGiveTheFiles =
    ": give the files inside it instead, e.g. sequora-cli ./* or find DIR -mindepth 1 "
    "-maxdepth 1 -print0 | sequora-cli --null --files-from -";

// The identity's numbers mixed so that every bit of them reaches every bit of the hash.
std::uint64_t IdentityHash(const platform::TFileIdentity& id) {
  std::uint64_t hash =
      id.Index ^ (id.Birth * 0x9E3779B97F4A7C15u) ^ (id.Device * 0xC2B2AE3D27D4EB4Fu);
  hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
  hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
  return hash ^ (hash >> 31);
}

}  // namespace

std::string_view EntryPath(std::string_view path) {
  std::string_view trimmed = path;
  while (!trimmed.empty() && platform::IsPathSeparator(trimmed.back())) trimmed.remove_suffix(1);
  const TPathParts parts = SplitPath(trimmed);
  if (parts.Name.empty()) {
    // Only separators, or a drive ("C:\", "C:"): a root, which has no name to change.
    throw TUsageError("'" + std::string(path) + "' is a root folder, which cannot be renamed" +
                      std::string(kGiveTheFiles));
  }
  if (parts.Name == "." || parts.Name == "..") {
    throw TUsageError("'" + std::string(path) +
                      "' names a folder by '.' or '..', not by its name, so it cannot be renamed" +
                      std::string(kGiveTheFiles));
  }
  return trimmed;
}

std::vector<std::size_t> RepeatedRows(const TFileList& list) {
  const std::size_t count = list.Count();
  std::vector<bool> repeated(count, false);

  // A file or folder with one name only is one entry wherever its path led: the same identity
  // is the same row, the first in list order the one kept. (A folder has no second name,
  // whatever its link count says.)
  std::vector<std::uint32_t> byName;
  TRowTable byIdentity(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool folder = list.Attributes(i) != -1 && (list.Attributes(i) & kAttrDirectory);
    const platform::TFileIdentity id = list.Identity(i);
    if (!id.Known() || !(folder || list.Links(i) == 1)) {
      byName.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    const auto same = [&](std::uint32_t row) { return list.Identity(row) == id; };
    if (byIdentity.Add(IdentityHash(id), static_cast<std::uint32_t>(i), same) != TRowTable::kNoRow)
      repeated[i] = true;
  }

  // Everything else (a name that holds nothing, a file with several names): the same name in the
  // same folder, the folder known by its identity where it could be opened.
  const auto nameOf = [&](std::uint32_t i) {
    const platform::TFileIdentity folder = list.Folder(i).Identity();
    const std::uint64_t byText = folder.Known() ? 0 : list.FolderIndex(i) + 1;
    return std::tuple(folder.Device, folder.Index, byText, list.OldName(i), i);
  };
  std::sort(byName.begin(), byName.end(),
            [&](std::uint32_t a, std::uint32_t b) { return nameOf(a) < nameOf(b); });
  for (std::size_t k = 1; k < byName.size(); ++k) {
    auto a = nameOf(byName[k - 1]);
    auto b = nameOf(byName[k]);
    std::get<4>(a) = std::get<4>(b) = 0;
    if (a == b) repeated[byName[k]] = true;
  }

  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < count; ++i) {
    if (repeated[i]) rows.push_back(i);
  }
  return rows;
}

}  // namespace sequora
