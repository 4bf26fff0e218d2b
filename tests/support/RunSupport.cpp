// RunSupport: a renaming run as the tests look at it.
#include "support/RunSupport.h"

#include "core/list/ListNames.h"

namespace sequora::test {

TRanRun::TRanRun(TRunOutcomes run) : run_(std::move(run)) {
  // By now the parameter has been moved from, so the rows are made from run_; row i is outcome i
  // of run_.
  rows_.reserve(run_.size());
  for (std::size_t i = 0; i < run_.size(); ++i) {
    rows_.push_back({std::string(run_.OldName(i)), std::string(run_.NewName(i)), run_.Result(i),
                     run_.ErrorText(i)});
  }
}

TRanRun RunComposed(const TFileList& list, const TRunOptions& options) {
  return TRanRun(RunRenames(list, ComposeNames(list), options));
}

// The names come by value and are moved on, so a caller can hand over its own.
TRanRun RunTo(const TFileList& list, TNewNames names, const TRunOptions& options) {
  return TRanRun(RunRenames(list, std::move(names), options));
}

}  // namespace sequora::test
