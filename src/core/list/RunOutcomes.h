// RunOutcomes: what a renaming run did with each row, kept apart from the run itself so that
// the list can take the outcomes back without knowing how a run works.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/names/NewNames.h"
#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"

namespace sequora {

// One outcome per row, in list order. The names are the run's own copies, so the outcomes stay
// valid when the list changes (KeepFailedRows).
class TRunOutcomes {
 public:
  std::size_t size() const { return rows_.size(); }
  TRenameResult Result(std::size_t index) const { return rows_[index].Result; }
  const TRowError& Error(std::size_t index) const { return rows_[index].Error; }
  // The words for a failed row's error, with the name its file has now when the run left it
  // under a temporary name; empty for a row that did not fail.
  std::string ErrorText(std::size_t index) const;
  std::string_view OldName(std::size_t index) const { return oldNames_[index]; }
  std::string_view NewName(std::size_t index) const { return newNames_[index]; }
  // How many rows have this result, and how many have each.
  std::size_t CountOf(TRenameResult result) const;
  TResultCounts Counts() const;
  // The run's record (empty when the run was not recorded), its run id, and why the record's
  // end could not be written (the renames stand; an undo then finds the files by looking).
  const std::string& RecordPath() const { return recordPath_; }
  const std::string& RunId() const { return runId_; }
  const std::string& RecordEndError() const { return recordEndError_; }
  // Whether the run stopped early, as asked (its rows not tried are Unchanged, NotTried).
  bool Stopped() const { return stopped_; }

 private:
  friend class TRun;
  struct TRowRecord {
    TRenameResult Result = TRenameResult::Failed;
    TRowError Error;
  };
  TNewNames oldNames_;
  TNewNames newNames_;
  std::vector<TRowRecord> rows_;
  // Rows that could go neither on to their new name nor back from a temporary one: its name.
  std::unordered_map<std::size_t, std::string> strandedAt_;
  std::string recordPath_;
  std::string runId_;
  std::string recordEndError_;
  bool stopped_ = false;
};

}  // namespace sequora
