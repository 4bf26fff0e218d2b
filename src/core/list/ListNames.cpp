// ListNames: a list's rows numbered together in runs (all of them, or a folder's), each run with
// one composer.
#include "core/list/ListNames.h"

#include <algorithm>
#include <cstdint>

#include "core/names/Compose.h"

namespace sequora {

namespace {

// Calls `each` with the first row and the row count of each run of rows numbered together.
template <typename TEach>
void ForEachNumbered(const TFileList& list, TEach&& each) {
  const TListOrder& order = list.Order();
  if (!order.PerFolder()) {
    each(std::size_t{0}, list.Count());
    return;
  }
  for (std::size_t first = 0; first < list.Count();) {
    const std::uint32_t rank = order.FolderRank(list.FolderIndex(first));
    std::size_t end = first + 1;
    while (end < list.Count() && order.FolderRank(list.FolderIndex(end)) == rank) ++end;
    each(first, end - first);
    first = end;
  }
}

// A composer for a run of `rows` rows numbered together: a folder numbered on its own counts
// its own rows in the "of N" part, unless a Count was given for all.
TComposer ComposerFor(const TFileList& list, std::size_t rows) {
  const auto count = static_cast<std::int32_t>(rows);
  if (list.Order().PerFolder() && list.Order().FolderCounts())
    return TComposer(list.Options, count, count);
  return TComposer(list.Options, count);
}

}  // namespace

std::string ComposeNewName(const TFileList& list, std::size_t index) {
  std::size_t first = 0, rows = list.Count();
  const TListOrder& order = list.Order();
  if (order.PerFolder()) {
    const std::uint32_t rank = order.FolderRank(list.FolderIndex(index));
    first = index;
    while (first > 0 && order.FolderRank(list.FolderIndex(first - 1)) == rank) --first;
    std::size_t end = index + 1;
    while (end < list.Count() && order.FolderRank(list.FolderIndex(end)) == rank) ++end;
    rows = end - first;
  }
  return ComposerFor(list, rows)
      .Compose(static_cast<std::int32_t>(index - first), list.OldName(index));
}

TNewNames ComposeNames(const TFileList& list) {
  TNewNames names;
  names.Reserve(list.Count(), list.NamesBytes() + list.Count() * 8);
  ForEachNumbered(list, [&](std::size_t first, std::size_t rows) {
    const TComposer composer = ComposerFor(list, rows);
    for (std::size_t i = first; i < first + rows; ++i) {
      composer.AppendTo(names.Text(), static_cast<std::int32_t>(i - first), list.OldName(i));
      names.EndName();
    }
  });
  return names;
}

std::size_t NumberedRows(const TFileList& list) {
  std::size_t most = 0;
  ForEachNumbered(list, [&](std::size_t, std::size_t rows) { most = std::max(most, rows); });
  return most;
}

}  // namespace sequora
