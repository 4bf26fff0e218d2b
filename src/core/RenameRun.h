// RenameRun: gives every row its new name inside the folder its facts were read in, in list
// order, never replacing; the outcomes as codes, with what a record of the run needs per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/kcTypes.h"

#include "core/FileList.h"
#include "core/NewNames.h"
#include "core/RowError.h"
#include "core/RowOutcome.h"

namespace sequora {

// True when `name` can be given to a file of this platform exactly as it stands and stays in
// its folder: not empty, ".", ".." or holding a separator; on Windows also none of < > : " / \ | ?
// * or a control character, no trailing dot or blank, no reserved device name, at most 255 UTF-16
// units; on POSIX at most 255 bytes.
bool IsValidNewName(std::string_view name);

// Why a row of this old name cannot be renamed to `newName`, known before trying: "Invalid
// filename" for a new name that IsValidNewName refuses or a row without an old name.
std::optional<TRowError> RenameBlocker(std::string_view oldName, std::string_view newName);

// What a record of the run needs of a row: which folder it was renamed in, which file it was
// (as the plan read it) and its size then.
struct TRunRowFacts {
  TFileIdentity Folder;
  TFileIdentity File;
  std::int64_t Size = 0;
};

// In which order the rows are renamed: the list's, or one that frees every name before it is
// taken (renumbering a set in place: 1, 2, 3 -> 2, 3, 4; cycles through a temporary name).
enum class TRunOrder { List, Safe };

struct TRunOptions {
  TRunOrder Order = TRunOrder::List;
  // The folder the run's journal goes into (the user's runs folder); empty for no journal.
  std::string JournalFolder;
  // Told how many of the rows are done, every few hundred rows and at the end.
  std::function<void(std::size_t done, std::size_t total)> Progress;
};

// The journal could not be written: the run stopped before its first rename.
class TJournalError : public Exception {
 public:
  using Exception::Exception;
};

// One outcome per row, in list order. The names and the row facts are the run's own copies, so
// the outcomes stay valid when the list changes (KeepFailedRows).
class TRunOutcomes {
 public:
  std::size_t size() const { return rows_.size(); }
  TRenameResult Result(std::size_t index) const { return rows_[index].Result; }
  const TRowError& Error(std::size_t index) const { return rows_[index].Error; }
  std::string_view OldName(std::size_t index) const { return oldNames_[index]; }
  std::string_view NewName(std::size_t index) const { return newNames_[index]; }
  const TRunRowFacts& Facts(std::size_t index) const { return rows_[index].Facts; }
  // The run's journal, and why its end could not be written (the renames stand; an undo then
  // finds the files by looking).
  const std::string& JournalPath() const { return journalPath_; }
  const std::string& JournalEndError() const { return journalEndError_; }
  // How many rows have this result.
  std::size_t CountOf(TRenameResult result) const;

  // An outcome with its texts, made now.
  TRowOutcome operator[](std::size_t index) const;
  TRowOutcome at(std::size_t index) const;

  class TIterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TRowOutcome;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TRowOutcome;
    TIterator(const TRunOutcomes* outcomes, std::size_t index)
        : outcomes_(outcomes), index_(index) {}
    TRowOutcome operator*() const { return (*outcomes_)[index_]; }
    TIterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const TIterator& other) const { return index_ == other.index_; }

   private:
    const TRunOutcomes* outcomes_;
    std::size_t index_;
  };
  TIterator begin() const { return {this, 0}; }
  TIterator end() const { return {this, size()}; }

 private:
  friend TRunOutcomes RunRenames(const TFileList& list, TNewNames newNames,
                                 const TRunOptions& options);
  struct TRowRecord {
    TRenameResult Result = TRenameResult::Failed;
    TRowError Error;
    TRunRowFacts Facts;
  };
  TNewNames oldNames_;
  TNewNames newNames_;
  std::vector<TRowRecord> rows_;
  // Rows that could go neither on to their new name nor back from a temporary one: its name.
  std::unordered_map<std::size_t, std::string> strandedAt_;
  std::string journalPath_;
  std::string journalEndError_;
};

// Renames every row in index order to the names composed now (or to `newNames`, composed for
// the plan just shown). A row whose new name is its old one is unchanged when its file is still
// there, else it fails as not found. Every rename happens by name inside the folder the row was
// read in; a folder whose path no longer leads to it (renamed away, replaced by another folder or
// a link) fails all its rows. The list itself is not changed: TFileList::KeepFailedRows takes
// the outcomes back to it.
// With a journal folder in `options`, the journal is written and made durable before the first
// rename (TJournalError when it cannot be: nothing is renamed) and finished after the last.
TRunOutcomes RunRenames(const TFileList& list);
TRunOutcomes RunRenames(const TFileList& list, TNewNames newNames, const TRunOptions& options = {});

}  // namespace sequora
