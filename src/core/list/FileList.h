// FileList: the list of entries that the window shows, kept in its order, and the operations
// that add to it and take rows from it: the rows' storage and their facts. The order is
// ListOrder's, the new names ListNames'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/list/FileItem.h"
#include "core/list/ListOrder.h"
#include "core/list/ListRows.h"
#include "core/list/RowError.h"
#include "core/media/TakenClock.h"
#include "core/names/NamingOptions.h"
#include "platform/PinnedFolder.h"

namespace sequora {

class TRunOutcomes;
using platform::TExpectedFile;
using platform::TFileIdentity;
using platform::TPinnedFolder;

// One row as the window and the tests see it, made when asked for (TFileList::Row). Caption,
// folder, size, time, attributes and icon never change after the add; the new name is not
// stored but composed when asked for (ComposeNewName).
struct TFileRow {
  std::string OldName;
  std::string Folder;
  std::int64_t Size = 0;
  std::optional<TLocalTime> Time;
  bool ShowsSizeAndTime = false;  // false for a folder or a file that could not be read
  std::string AttributeText;      // the Attributes column
  std::int32_t ImageIndex = kImageDocument;
  std::string Problem;  // why the last renaming run could not rename it; else empty

  // The Size and Time columns (the time in the user's formats); both empty when
  // !ShowsSizeAndTime.
  std::string SizeText() const;
  std::string TimeText() const;
};

// The entry list, kept sorted ascending by old name in the user's locale collation (or in the
// order SetSort chose, TListOrder); a row's index is its place for numbering and renaming.
//
// Rows are small records (TListRow): each folder is stored (and pinned) once, the old names lie
// back to back in one buffer, the collation keys in another, and every text a row shows is made
// when it is shown. A list of a million rows takes about a hundred bytes per row.
class TFileList {
 public:
  // From how many rows waiting for their facts (TFacts::InOrder) the looks are shared out
  // among processors.
  static constexpr std::size_t kSharedLooks = 16384;

  TFileList();
  ~TFileList();
  TFileList(TFileList&&) noexcept;
  TFileList& operator=(TFileList&&) noexcept;

  // The naming fields. The window writes a field's text here on every change of it.
  TNamingOptions Options;

  // The order of the rows (TListOrder), chosen before the first add: rows already there keep
  // their places.
  void SetSort(TSortKey key) { order_.SetSort(key); }
  TSortKey Sort() const { return order_.Sort(); }
  void SetReverse(bool reverse) { order_.SetReverse(reverse); }
  bool Reverse() const { return order_.Reverse(); }
  // Each folder numbered as a list of its own (the command line's --per-folder); `folderCounts`:
  // the "of N" of each folder is its row count (else Options' Count is every folder's).
  void SetPerFolder(bool perFolder, bool folderCounts) {
    order_.SetPerFolder(perFolder, folderCounts);
  }
  bool PerFolder() const { return order_.PerFolder(); }
  const TListOrder& Order() const { return order_; }

  // Every add ends by writing the row count's decimal text into Options.Count; a window shows it
  // in its Count field from there.

  // Adds paths as one batch, one path at a time (a list read in blocks needs no copy of every
  // path): AddToBatch reads a path's facts, EndBatch inserts the batch's rows, sorts them in once
  // and writes Count once with the final row count. The window adds dropped or chosen files and
  // the program's arguments this way (only the first refreshes the status after), and the
  // command line the paths it is given.
  //
  // With TFacts::InOrder a path's facts wait for EndBatch, which reads them once the rows are in
  // order where the order needs none (a sort by name or as given): a folder's entries are then
  // looked up in name order, which is mostly the order they were made in and the system keeps
  // them in, rather than in the order a shuffled list gives (a million such paths take a tenth
  // less time). EndBatch reports how many facts it has read of how many.
  enum class TFacts : std::uint8_t { OnAdd, InOrder };
  using TFactsProgress = std::function<void(std::size_t done, std::size_t total)>;
  void AddToBatch(std::string_view path, TFacts facts = TFacts::OnAdd);
  void EndBatch(const TFactsProgress& progress = {});

  std::size_t Count() const { return sorted_; }
  // Lets go of the collation keys when no more rows will come (a plan read whole): they are
  // the sort's alone, and a later add makes them again for every row.
  void ReleaseSortKeys() { order_.ReleaseKeys(rows_); }
  // Everything the row shows, made now.
  TFileRow Row(std::size_t index) const;

  // A row's parts without copies, for passes over many rows.
  std::string_view OldName(std::size_t index) const { return rows_.Name(index); }
  // The bytes of every old name together.
  std::size_t NamesBytes() const { return rows_.Names.size(); }
  const std::string& FolderText(std::size_t index) const;
  const TPinnedFolder& Folder(std::size_t index) const;
  // The distinct folders of the rows, each pinned once.
  std::size_t FolderCount() const { return folders_.size(); }
  const TPinnedFolder& FolderAt(std::size_t folder) const { return folders_[folder]; }
  std::size_t FolderIndex(std::size_t index) const { return rows_.Rows[index].Folder; }
  bool ShowsSizeAndTime(std::size_t index) const;
  std::int64_t Size(std::size_t index) const;
  std::optional<TLocalTime> Time(std::size_t index) const;
  // The last-write time as the file system's stamp (LocalTimeOfStamp), for rows that have one.
  bool HasTime(std::size_t index) const;
  std::int64_t Stamp(std::size_t index) const;
  std::int32_t Attributes(std::size_t index) const;
  // What the access check said when the row was read (kIoOk, kIoFileNotFound, kIoFileNotOpen).
  std::int32_t AccessAtAdd(std::size_t index) const;
  TFileIdentity Identity(std::size_t index) const;
  // What the row's name must hold for a step on it to go ahead, as its folder's file system
  // tells files apart: the name's own facts (a link's, not its target's).
  TExpectedFile Expected(std::size_t index) const;
  // How many names (hard links) the row's file had when it was read; 0 when not known.
  std::uint32_t Links(std::size_t index) const;
  bool HasProblem(std::size_t index) const;
  // When the row's photo or video was taken (its clock local, the offset where known), read when
  // the row was added to a list sorted by TSortKey::Taken; none for other lists and for files
  // that tell no such date.
  std::optional<TTakenTime> Taken(std::size_t index) const;
  // Asks the processor to fetch what OldName, Folder and Identity read of the row `ahead` rows on
  // from `index`, and the row record `2 * ahead` on: a pass that makes a system call per row
  // (a run) would otherwise wait for memory at every row.
  void Prefetch(std::size_t index, std::size_t ahead) const;
  const TRowError& Problem(std::size_t index) const;

  // Removes the rows at the given indexes (any order, duplicates allowed); never re-sorts.
  void Delete(const std::vector<std::size_t>& indexes);
  // After a renaming run, given its outcomes (one per row, in list order): the rows it could not
  // rename stay, their Problem set to the reason; every other row leaves the list.
  void KeepFailedRows(const TRunOutcomes& outcomes);

  // Rows whose Problem is set, as of the last KeepFailedRows or Delete.
  std::size_t ProblemCount() const { return problemCount_; }

 private:
  std::uint32_t FolderIndexOf(std::string_view folderText);
  void AppendRow(std::string_view name, std::uint32_t folder);
  void SetFacts(TListRow& row, const platform::TEntryFacts& facts);
  void ReadWaitingFacts(const TFactsProgress& progress);
  void ReadWaitingFactsInFlight(const TFactsProgress& progress, std::size_t threads,
                                std::size_t chunkSize);
  void ReadTaken(std::size_t index);
  // The date a row's file was taken, read from its bytes (a call of its own, safe on any thread
  // while the list is not changed), and setting it on the row.
  std::optional<TTakenTime> TakenOf(std::size_t index) const;
  void SetTaken(std::size_t index, const std::optional<TTakenTime>& taken);
  // rows_[k] becomes the row that was at order[k], with its problem and date taken.
  void ApplyOrder(std::vector<std::uint32_t>& order);
  void WriteCount();
  // Removes the rows for which keep[i] is false; keep has Count() entries.
  void Retain(const std::vector<bool>& keep);
  void Compact();

  TListRows rows_;  // [0, sorted_) the list; after it a batch being read
  std::size_t sorted_ = 0;
  std::vector<TRowError> problems_;  // empty, or one per row after a run kept failed rows
  std::vector<TPinnedFolder> folders_;
  // Folder texts looked up by a view of the path, without a string made for each.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  std::unordered_map<std::string, std::uint32_t, TTextHash, std::equal_to<>>
      folderIndex_;  // folder text -> folders_ index
  // The devices of the few rows not on their folder's device, by folder and file index.
  std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint64_t> otherDevices_;
  // The own length and last write of the few rows that are links, by folder and file index.
  struct TOwnFacts {
    std::int64_t Size = 0;
    std::int64_t Stamp = 0;
  };
  std::map<std::pair<std::uint32_t, std::uint64_t>, TOwnFacts> linkFacts_;
  std::uint32_t lastFolder_ = 0;
  std::size_t problemCount_ = 0;
  std::size_t waitingFacts_ = 0;  // rows of the batch whose facts EndBatch reads
  TListOrder order_;
};

}  // namespace sequora
