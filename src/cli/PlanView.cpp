// PlanView: what the reports show of a plan's rows beyond the list's own facts.
#include "cli/PlanView.h"

#include "core/RenameRun.h"
#include "core/Status.h"
#include "platform/DateTimeText.h"

namespace sequora {

std::string ProblemText(const TFileList& list, std::size_t index, std::string_view newName,
                        bool forRun) {
  if (!forRun) return PlanProblem(list, index, newName);
  if (newName == list.OldName(index)) return {};
  const auto blocker = RenameBlocker(list.OldName(index), newName);
  return blocker ? RowErrorText(*blocker) : std::string();
}

TPlanNames::TPlanNames(const TFileList& list, bool keep)
    : composer_(list.Options, static_cast<std::int32_t>(list.Count())) {
  if (keep) kept_ = list.ComposeNames();
  keep_ = keep;
  list_ = &list;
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
  iso_ = time ? platform::FormatIsoDateTime(*time) : std::string();
}

}  // namespace sequora
