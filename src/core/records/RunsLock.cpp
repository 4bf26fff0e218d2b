// RunsLock: the runs folder's lock, taken by every run and undo of ours.
#include "core/records/RunsLock.h"

#include "core/records/RecordWriter.h"

namespace sequora {

TRunsBusy::TRunsBusy(std::string holder)
    : Exception("another run or undo is under way" + (holder.empty() ? "" : " (" + holder + ")") +
                "; nothing was renamed"),
      holder_(std::move(holder)) {}

TRunsLock::TRunsLock(const std::string& folder, const TLockWait& wait)
    : lock_(AsRecordStep([&] { return platform::TFolderLock(folder); })) {
  AsRecordStep([&] {
    if (lock_.TryTake()) return;
    const std::string holder = lock_.HolderText();
    if (!wait.Wait) throw TRunsBusy(holder);
    if (wait.Waiting) wait.Waiting(holder);
    lock_.Take();
  });
}

void TRunsLock::Describe(std::string_view what, std::string_view folder, std::size_t folders) {
  std::string text(what);
  if (folders > 0) {
    text.append(" in ").append(folder);
    if (folders == 2) text.append(" and 1 more folder");
    if (folders > 2)
      text.append(" and ").append(std::to_string(folders - 1)).append(" more folders");
  }
  text.append(", process ").append(std::to_string(platform::ProcessId()));
  // One line: a folder's name may hold a line end.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  lock_.Describe(text);
}

}  // namespace sequora
