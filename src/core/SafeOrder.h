// SafeOrder: an order of renames in which every name is free before it is taken, so that a set
// can be renumbered in place (1, 2, 3 -> 2, 3, 4; a <-> b) without replacing anything.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sequora {

// One rename the run wants: in folder `Folder` (any key that is equal for the same folder),
// from `OldName` to `NewName`. Rows that are not renamed (unchanged, or refused before the run)
// are not given.
struct TWantedRename {
  std::size_t Row;
  std::string Folder;
  std::string OldName;
  std::string NewName;
};

// One step of the run, in the order to take them. A row whose rename closes a cycle takes two:
// first to a temporary name, later from it to its new name.
struct TRenameStep {
  std::size_t Row;
  std::string From;
  std::string To;
  enum class TKind { Final, ToTemporary, FromTemporary } Kind = TKind::Final;
};

// The steps for `wanted`: a row whose new name is another row's old name (in the same folder)
// goes after that row has left it; a cycle (a -> b, b -> a) is broken by moving one of its rows
// to a temporary name first, one that `isFree(folder, name)` says no file holds and that no
// other step uses. Rows that wait for nothing keep their order. A name taken by a file outside
// the set is not the planner's business: the run meets it as it would in list order.
std::vector<TRenameStep> PlanSafeOrder(
    const std::vector<TWantedRename>& wanted,
    const std::function<bool(const std::string& folder, const std::string& name)>& isFree);

}  // namespace sequora
