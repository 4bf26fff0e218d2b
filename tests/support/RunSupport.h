// RunSupport: a renaming run as the tests look at it: every outcome with its words made at once,
// indexable and iterable, and still the run's own outcomes for the list to take back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/list/FileList.h"
#include "core/run/RenameRun.h"
#include "core/list/RowOutcome.h"

namespace sequora::test {

// One row's outcome with its words made.
struct TRowOutcome {
  std::string OldName;
  std::string NewName;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;  // the reason, for a failed row; else empty
};

class TRanRun {
 public:
  explicit TRanRun(TRunOutcomes run);

  std::size_t size() const { return rows_.size(); }
  const TRowOutcome& operator[](std::size_t index) const { return rows_[index]; }
  const TRowOutcome& at(std::size_t index) const { return rows_.at(index); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  TRenameResult Result(std::size_t index) const { return rows_[index].Result; }
  std::size_t CountOf(TRenameResult result) const { return run_.CountOf(result); }
  const TRunOutcomes& Run() const { return run_; }
  operator const TRunOutcomes&() const { return run_; }

 private:
  TRunOutcomes run_;
  std::vector<TRowOutcome> rows_;
};

// Runs the list to the names composed now, in list order, unrecorded (or as `options` say).
TRanRun RunComposed(const TFileList& list, const TRunOptions& options = {});
// The same run to names given.
TRanRun RunTo(const TFileList& list, TNewNames names, const TRunOptions& options = {});

}  // namespace sequora::test
