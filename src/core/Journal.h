// Journal: the record of a renaming run, written and made durable before the first rename, so
// that the run can be taken back even after a crash in the middle of it. One JSON Lines file
// per run in the user's state folder: a header, a line per row to be tried, then (after the
// run) a line per row's outcome and an end line; an undo appends its own outcomes and end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RowOutcome.h"
#include "platform/PinnedFolder.h"
#include "platform/StateFiles.h"

namespace sequora {

inline constexpr int kJournalVersion = 1;
// How many runs' journals are kept; older ones go when a new run starts.
inline constexpr std::size_t kJournalsKept = 100;

// A row the run will try: the file with that identity (and length, when the run knew it) is to
// go from the old name to the new one in that folder, passing through a temporary name when one
// is given.
struct TJournalRow {
  std::size_t Index = 0;  // the row's place in the list
  std::string Folder;     // as the row shows it
  std::string OldName;
  std::string NewName;
  std::string Temporary;
  platform::TFileIdentity FolderIdentity;
  platform::TFileIdentity Identity;
  std::optional<std::int64_t> Size;
};

// What became of a row (of the run, or of an undo of it).
struct TJournalResult {
  std::size_t Index = 0;
  TRenameResult Result = TRenameResult::Failed;
  std::string Error;
};

// A journal as read back from its file.
struct TJournal {
  std::string Path;
  std::string Id;       // the file's name without its extension
  std::string Started;  // UTC, ISO 8601
  std::string Order;    // "list" or "safe"
  std::vector<TJournalRow> Rows;
  std::vector<TJournalResult> Results;      // the run's outcomes, as far as they were written
  bool Ended = false;                       // the run wrote its end line
  std::vector<TJournalResult> UndoResults;  // the last undo's outcomes
  std::size_t Undos = 0;                    // undos that wrote their end line
};

// Counts of a list of results.
struct TResultCounts {
  std::size_t Renamed = 0, Unchanged = 0, Failed = 0;
  void Add(TRenameResult result) {
    switch (result) {
      case TRenameResult::Renamed: ++Renamed; break;
      case TRenameResult::Unchanged: ++Unchanged; break;
      case TRenameResult::Failed: ++Failed; break;
    }
  }
};
TResultCounts CountResults(const std::vector<TJournalResult>& results);

// Writes a run's journal: Create makes the file for `rows` rows, AddRow collects each, Start
// writes the header and the rows and puts them on the disk (one write, one sync); after the run
// AddResult collects each outcome and Finish writes them with the end line, on the disk too.
class TJournalWriter {
 public:
  static std::optional<TJournalWriter> Create(const std::string& folder, std::string_view order,
                                              std::size_t rows, std::string& error);
  void AddRow(std::size_t index, std::string_view folder, std::string_view oldName,
              std::string_view newName, std::string_view temporary,
              const platform::TFileIdentity& folderIdentity,
              const platform::TFileIdentity& identity, std::optional<std::int64_t> size);
  bool Start(std::string& error);
  void AddResult(std::size_t index, TRenameResult result, std::string_view error);
  bool Finish(std::string& error);

  const std::string& Path() const { return path_; }

 private:
  TJournalWriter(platform::TDurableFile file, std::string path, std::string folder)
      : file_(std::move(file)), path_(std::move(path)), folder_(std::move(folder)) {}
  platform::TDurableFile file_;
  std::string path_;
  std::string folder_;
  std::string text_;
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  void WriteChunk();
  std::string writeError_;
  std::string lastFolder_;
  std::string lastFolderText_;
  TResultCounts counts_;
};

// Appends an undo's outcomes and end line to a journal and puts them on the disk.
bool AppendUndo(const std::string& path, const std::vector<TJournalResult>& results,
                std::string& error);

// Reads a journal; a torn last line (a crash while it was written) is left out.
std::optional<TJournal> ReadJournal(const std::string& path, std::string& error);

// A run's name: its journal's file name without the extension; empty for an empty path.
std::string RunIdOf(const std::string& journalPath);

// The journals in `folder`, oldest first.
std::vector<std::string> JournalPaths(const std::string& folder);

// Removes the oldest journals beyond `keep`.
void PruneJournals(const std::string& folder, std::size_t keep);

}  // namespace sequora
