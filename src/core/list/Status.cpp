// Status: access check through the platform seam, and the texts and states derived from the rows.
#include "core/list/Status.h"

#include "components/kcConst.h"
#include "components/kcUtils.h"
#include "core/list/RowError.h"

namespace sequora {

namespace {

std::string Objects(std::size_t n, const char* what) {
  return std::to_string(n) + (n == 1 ? " object " : " objects ") + what;
}

}  // namespace

std::int32_t CheckAccess(const TFileList& list, std::size_t index) {
  return list.Folder(index).CheckOpen(list.OldName(index));
}

std::string AccessProblemText(std::int32_t code) {
  if (code == kIoOk) return {};
  // A file that cannot be opened is one the user may not read, whatever the system's reason.
  return IOErrorText(code == kIoFileNotOpen ? kIoAccessDenied : code);
}

std::string PlanProblem(const TFileList& list, std::size_t index, std::string_view newName) {
  const std::string_view oldName = list.OldName(index);
  if (newName != oldName) {
    if (auto blocker = RenameBlocker(oldName, newName, list.Folder(index).Traits())) {
      return RowErrorText(*blocker);
    }
  }
  return AccessProblemText(list.AccessAtAdd(index));
}

TStatusView ComputeStatus(const TFileList& list, std::optional<std::size_t> firstSelected) {
  TStatusView view;
  const std::size_t n = list.Count();
  view.OkEnabled = n > 0;
  view.Panel0 = n == 0 ? "no objects entered" : Objects(n, "entered");
  if (firstSelected && *firstSelected < n) {
    view.Panel1 = list.HasProblem(*firstSelected)
                      ? RowErrorText(list.Problem(*firstSelected))
                      : AccessProblemText(CheckAccess(list, *firstSelected));
  }
  if (view.Panel1.empty() && list.ProblemCount() > 0) {
    view.Panel1 = Objects(list.ProblemCount(), "could not be renamed");
  }
  return view;
}

bool RowHighlighted(const TFileList& list, std::size_t index) {
  return list.HasProblem(index) || CheckAccess(list, index) > 0;
}

}  // namespace sequora
