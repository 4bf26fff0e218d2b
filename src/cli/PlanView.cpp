// PlanView: a plan as the reports show it.
#include "cli/PlanView.h"

#include <unordered_map>

#include "core/list/Status.h"
#include "core/run/PlanClashes.h"
#include "platform/DateTimeText.h"
#include "platform/StateFiles.h"

namespace sequora {

// Settles what the reports show beside each row. The first constructor picks at most one problem
// per row, trying a blocked name, then a clash, then (unless a run follows) a plan problem, and
// stores each distinct text once, with number 0 kept for none. The view holds references to the
// list, names and problems, so they must outlive it, and it resolves the folders up front. The
// time texts are made on demand and reused while the stamp repeats.
TPlanProblems::TPlanProblems(const TFileList& list, const TNewNames& names, TRunOrder order,
                             bool forRun)
    : of_(list.Count(), 0), texts_(1) {
  const std::vector<TRowErrorKind> clashes = FindClashes(list, names, order);
  std::unordered_map<std::string, std::uint32_t> numbers;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view oldName = list.OldName(i);
    const std::string_view newName = names[i];
    std::string text;
    // A row that keeps its name skips this test, so it is not blamed for a name it already has.
    const auto blocker = newName != oldName
                             ? RenameBlocker(oldName, newName, list.Folder(i).Traits())
                             : std::nullopt;
    if (blocker) {
      text = RowErrorText(*blocker);
    } else if (!clashes.empty() && clashes[i] != TRowErrorKind::None) {
      text = RowErrorText(KindError(clashes[i]));
      // Freed names are what the safe order is for; in that order a name still held is
      // held by a row that cannot move, which no order helps.
      if (clashes[i] == TRowErrorKind::NameHeldBySet && order == TRunOrder::List) {
        text += ": use --order safe";
        heldBySet_ = true;
      }
    } else if (!forRun) {
      text = PlanProblem(list, i, newName);
    }
    if (text.empty()) continue;
    ++count_;
    // The first distinct text gets number 1, as texts_ starts with the empty one; a second row
    // with that text adds nothing and takes 1 too.
    const auto [at, added] =
        numbers.try_emplace(std::move(text), static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(at->first);
    of_[i] = at->second;
  }
}

TPlanView::TPlanView(const TFileList& list, const TPlanNames& names, const TPlanProblems& problems,
                     TRunOrder order)
    : list_(list), names_(names), problems_(problems), order_(order) {
  folders_.reserve(list.FolderCount());
  // Absolute, as the run records them: what a report says means the same from any folder.
  for (std::size_t f = 0; f < list.FolderCount(); ++f) {
    folders_.push_back(platform::AbsoluteFolder(list.FolderAt(f).Text()));
  }
  // No outcomes are attached yet, so this counts the plan's names, and the count stays the plan's
  // after a run.
  for (std::size_t i = 0; i < list.Count(); ++i) unchanged_ += Unchanged(i) ? 1 : 0;
}

std::string_view TTimeTexts::Iso(const TFileList& list, std::size_t index) {
  Make(list, index);
  return iso_;
}

std::string_view TTimeTexts::Local(const TFileList& list, std::size_t index) {
  Make(list, index);
  return local_;
}

void TTimeTexts::Make(const TFileList& list, std::size_t index) {
  if (!list.HasTime(index)) {
    // Forgets the stamp, or a later row with the same one would be given the texts just cleared.
    made_ = false;
    iso_.clear();
    local_.clear();
    return;
  }
  const std::int64_t stamp = list.Stamp(index);
  if (made_ && stamp == stamp_) return;
  made_ = true;
  stamp_ = stamp;
  const auto time = platform::LocalTimeOfStamp(stamp);
  iso_ = time ? platform::FormatIsoDateTimeWithOffset(*time, platform::UnixSecondsOfStamp(stamp))
              : std::string();
  local_ = time ? platform::FormatIsoDateTime(*time) : std::string();
  if (const std::size_t t = local_.find('T'); t != std::string::npos) local_[t] = ' ';
}

}  // namespace sequora
