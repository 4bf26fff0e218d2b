// PlanView: what the reports show of a plan's rows beyond the list's own facts.
#include "cli/PlanView.h"

#include "core/run/PlanClashes.h"
#include "core/run/RenameRun.h"
#include "core/list/Status.h"
#include "platform/DateTimeText.h"

namespace sequora {

TPlanProblems::TPlanProblems(const TFileList& list, const TNewNames& names, TRunOrder order,
                             bool forRun)
    : list_(list), clashes_(FindClashes(list, names, order)), forRun_(forRun) {}

std::string TPlanProblems::Text(std::size_t index, std::string_view newName) const {
  const std::string_view oldName = list_.OldName(index);
  if (newName != oldName) {
    if (const auto blocker = RenameBlocker(oldName, newName, list_.Folder(index).Traits())) {
      return RowErrorText(*blocker);
    }
  }
  if (!clashes_.empty() && clashes_[index] != TRowErrorKind::None) {
    std::string text = RowErrorText(KindError(clashes_[index]));
    // Freed names are what the safe order is for.
    if (clashes_[index] == TRowErrorKind::NameHeldBySet) text += ": use --order safe";
    return text;
  }
  return forRun_ ? std::string() : PlanProblem(list_, index, newName);
}

std::size_t TPlanProblems::Count(const TNewNames& names) const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < list_.Count(); ++i) {
    if (!Text(i, names[i]).empty()) ++count;
  }
  return count;
}

void TTimeTexts::Make(const TFileList& list, std::size_t index) {
  if (!list.HasTime(index)) {
    made_ = false;
    text_.clear();
    iso_.clear();
    return;
  }
  const std::int64_t stamp = list.Stamp(index);
  if (made_ && stamp == stamp_) return;
  made_ = true;
  stamp_ = stamp;
  const auto time = platform::LocalTimeOfStamp(stamp);
  text_ = time ? platform::FormatDateTime(*time) : std::string();
  iso_ = time ? platform::FormatIsoDateTimeWithOffset(*time, platform::UnixSecondsOfStamp(stamp))
              : std::string();
}

}  // namespace sequora
