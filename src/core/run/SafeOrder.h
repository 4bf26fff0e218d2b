// SafeOrder: an order of renames in which every name is free before it is taken, so that a set
// can be renumbered in place (1, 2, 3 -> 2, 3, 4; a <-> b) without replacing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sequora {

// One rename a run (or an undo) wants: in folder `Folder` (a number that is the same for every
// rename in one folder, whatever text the folder was given by), from `OldName` to `NewName`.
// Rows that are not renamed (unchanged, or refused before the run) are not given. In a folder
// that ignores case, names that differ only in case are one name.
struct TWantedRename {
  std::uint32_t Row;
  std::uint32_t Folder;
  std::string_view OldName;
  std::string_view NewName;
  bool IgnoresCase = false;
};

// One step of a run, in the order to take them. A row whose rename closes a cycle takes two:
// first to a temporary name, later from it to its new name. A row that keeps its name takes a
// Stay step: at its turn its file must still be there.
struct TRenameStep {
  std::uint32_t Row;
  std::string_view From;
  std::string_view To;
  enum class TKind : std::uint8_t { Final, ToTemporary, FromTemporary, Stay } Kind = TKind::Final;
};

// The steps of a run; From and To point into the texts the wanted renames point into, or into
// Temporaries (which a move of the plan keeps in place).
struct TStepPlan {
  std::vector<TRenameStep> Steps;
  std::deque<std::string> Temporaries;
};

// A hash of a name in a folder that names of the same entry (platform::SameFileName, and in a
// folder that ignores case platform::FoldedFileName) share.
std::uint64_t PlaceHash(std::uint32_t folder, std::string_view name, bool ignoresCase = false);

// Whether no file holds `name` in folder `folder` now.
using TIsFree = std::function<bool(std::uint32_t folder, std::string_view name)>;

// The steps for `wanted`: a row whose new name is another row's old name (in the same folder)
// goes after that row has left it; a cycle (a -> b, b -> a) is broken by moving one of its rows
// to a temporary name first (".sequora-<row>.tmp"), one that `isFree` says no file holds and
// that no other step uses. Rows that wait for nothing keep their order. A name taken by a file
// outside the set is not the planner's business: the run meets it as it would in list order.
TStepPlan PlanSafeOrder(const std::vector<TWantedRename>& wanted, const TIsFree& isFree);

// Splits each final step that changes only the case of a name, in a folder that ignores case
// (`ignoresCase` of its row), into two: to a temporary name of the row's own
// (".sequora-<row>-case.tmp", or "-2"... after it while `isFree` says it is taken) and from it
// to the new name, where the new name would find the file itself. Both are steps a record
// names, so that a run killed between them is taken back from the temporary name.
void SplitCaseChanges(TStepPlan& plan, const std::function<bool(std::uint32_t row)>& ignoresCase,
                      const std::function<bool(std::uint32_t row, std::string_view name)>& isFree);

}  // namespace sequora
