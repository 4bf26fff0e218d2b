// FileList: the sorted list of entries that the window shows, and the operations that add to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/FileItem.h"
#include "core/NamingOptions.h"
#include "core/RowOutcome.h"

namespace sequora {

// One row of the list. Caption, folder, size, time, attributes and icon never change after the
// add; the new name is not stored but composed when asked for (ComposeNewName).
struct TFileRow {
  std::string OldName;
  std::string Folder;
  std::int64_t Size = 0;
  std::optional<TLocalTime> Time;
  bool ShowsSizeAndTime = false;  // false for a folder or a file that could not be read
  std::string AttributeText;      // the Attributes column
  std::int32_t ImageIndex = kImageDocument;
  std::string Problem;            // why the last renaming run could not rename it; else empty
  std::string SortKey;            // collation key of OldName

  // The Size and Time columns (the time in the user's formats); both empty when
  // !ShowsSizeAndTime. Made when shown, not kept: a list of 100,000 rows shows a few of them.
  std::string SizeText() const;
  std::string TimeText() const;
};

// The entry list, kept sorted ascending by old name in the user's locale collation; a row's
// index is its place for numbering and renaming. Equal names keep the order they were added in.
class TFileList {
 public:
  // The naming fields. The window writes a field's text here on every change of it.
  TNamingOptions Options;

  // Every add ends by writing the row count's decimal text into Options.Count; a window shows it
  // in its Count field from there.

  // Reads the facts of one path and appends its row.
  void AddFile(const std::string& path);
  // Adds every path in order as one batch: the facts are read, the rows inserted and sorted once,
  // Count written once with the final row count. The window's adds of dropped or chosen files
  // and of the program's arguments both come here; only the first refreshes the status after.
  void AddFiles(const std::vector<std::string>& paths);
  // Appends one row at its sorted place and writes the row count into Count.
  void AddListItem(TFileItem item);

  std::size_t Count() const { return rows_.size(); }
  const TFileRow& Row(std::size_t index) const { return rows_[index]; }

  // The New Name column of a row, composed now from Options, its index and the row count.
  std::string ComposeNewName(std::size_t index) const;
  // Every row's new name, in list order.
  std::vector<std::string> ComposeAllNames() const;

  // Removes the rows at the given indexes (any order, duplicates allowed); never re-sorts.
  void Delete(const std::vector<std::size_t>& indexes);
  // After a renaming run, given its outcomes (one per row, in list order): the rows it could not
  // rename stay, their Problem set to the reason; every other row leaves the list.
  void KeepFailedRows(const std::vector<TRowOutcome>& outcomes);

  // Rows whose Problem is set, as of the last KeepFailedRows or Delete.
  std::size_t ProblemCount() const { return problemCount_; }

 private:
  void InsertBatch(std::vector<TFileRow> added);
  void WriteCount();
  // Removes the rows for which keep[i] is false; keep has Count() entries.
  void Retain(const std::vector<bool>& keep);

  std::vector<TFileRow> rows_;
  std::size_t problemCount_ = 0;
};

}  // namespace sequora
