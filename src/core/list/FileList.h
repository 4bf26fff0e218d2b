// FileList: the sorted list of entries that the window shows, and the operations that add to it.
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
#include "core/list/GrowingArray.h"
#include "core/media/TakenClock.h"
#include "core/names/Compose.h"
#include "core/names/NamingOptions.h"
#include "core/names/NewNames.h"
#include "core/list/RowError.h"
#include "platform/PinnedFolder.h"

namespace sequora {

class TRunOutcomes;
using platform::TExpectedFile;
using platform::TFileIdentity;
using platform::TPinnedFolder;

// The order of the list's rows, which numbering and renaming in list order follow. The window
// keeps Name; the others are the command line's.
enum class TSortKey : std::uint8_t {
  Name,     // the locale's word sort of the old names, digits compared as characters
  Natural,  // the same, with every run of digits compared as the number it writes (2 before 10)
  Given,    // the order in which the paths were added
  Time,     // last-write time, oldest first; rows without one (folders) after the rest
  Size,     // size, smallest first; rows without one (folders, unreadable files) after the rest
  Taken,    // when the photo or video was taken (TakenTime.h), read from the file when it is
            // added; rows without that date after the rest, by last-write time
};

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

// The entry list, kept sorted ascending by old name in the user's locale collation (or by the
// key SetSort chose); a row's index is its place for numbering and renaming. Rows that the key
// finds equal are ordered by name, and equal names keep the order they were added in.
//
// Rows are small records: each folder is stored (and pinned) once, the old names lie back to
// back in one buffer, the collation keys in another, and every text a row shows is made when it
// is shown. A list of a million rows takes about a hundred bytes per row.
class TFileList {
 public:
  TFileList();
  ~TFileList();
  TFileList(TFileList&&) noexcept;
  TFileList& operator=(TFileList&&) noexcept;

  // The naming fields. The window writes a field's text here on every change of it.
  TNamingOptions Options;

  // The order of the rows; chosen before the first add (rows already there keep their places).
  void SetSort(TSortKey key) { sort_ = key; }
  TSortKey Sort() const { return sort_; }
  // The key's order turned round: the largest (latest, last by name, last given) first. Rows
  // the key finds equal still go by name, ascending, and rows without the key's value still
  // come last. Chosen before the first add, as the key is.
  void SetReverse(bool reverse) { reverse_ = reverse; }
  bool Reverse() const { return reverse_; }
  // Each folder numbered as a list of its own (the command line's --per-folder): the rows are
  // grouped by folder, folders in the order of their paths (the locale's word sort; two paths
  // of one folder are one folder), each folder's rows in the key's order, and numbering starts
  // again in each. `folderCounts`: the "of N" of each folder is its row count (else Options'
  // Count is every folder's). Chosen before the first add.
  void SetPerFolder(bool perFolder, bool folderCounts) {
    perFolder_ = perFolder;
    folderCounts_ = folderCounts;
  }
  bool PerFolder() const { return perFolder_; }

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
  void ReleaseSortKeys();
  // Everything the row shows, made now.
  TFileRow Row(std::size_t index) const;

  // A row's parts without copies, for passes over many rows.
  std::string_view OldName(std::size_t index) const;
  const std::string& FolderText(std::size_t index) const;
  const TPinnedFolder& Folder(std::size_t index) const;
  // The distinct folders of the rows, each pinned once.
  std::size_t FolderCount() const { return folders_.size(); }
  const TPinnedFolder& FolderAt(std::size_t folder) const { return folders_[folder]; }
  std::size_t FolderIndex(std::size_t index) const;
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

  // The New Name column of a row, composed now from Options, its index and the row count.
  std::string ComposeNewName(std::size_t index) const;
  // Every row's new name, in list order, composed once into one buffer.
  TNewNames ComposeNames() const;
  // The most rows numbered together: the row count, or with SetPerFolder the largest folder's.
  std::size_t NumberedRows() const;

  // Removes the rows at the given indexes (any order, duplicates allowed); never re-sorts.
  void Delete(const std::vector<std::size_t>& indexes);
  // After a renaming run, given its outcomes (one per row, in list order): the rows it could not
  // rename stay, their Problem set to the reason; every other row leaves the list.
  void KeepFailedRows(const TRunOutcomes& outcomes);

  // Rows whose Problem is set, as of the last KeepFailedRows or Delete.
  std::size_t ProblemCount() const { return problemCount_; }

 private:
  struct TRow;

  const TRow& At(std::size_t index) const;
  std::uint32_t FolderIndexOf(std::string_view folderText);
  void AppendRow(std::string_view name, std::uint32_t folder);
  void SetFacts(TRow& row, const platform::TEntryFacts& facts);
  void ReadWaitingFacts(const TFactsProgress& progress);
  void ReadTaken(std::size_t index);
  void RankFolders();
  // Calls `each` with the first row and the row count of each run of rows numbered together.
  template <typename TEach>
  void ForEachNumbered(TEach&& each) const;
  TComposer ComposerFor(std::size_t rows) const;
  void MakeKeys(std::size_t from, std::size_t to);
  const char* KeyOf(const TRow& row) const;
  // The order of the rows at `a` and `b`: their indexes, which in a batch are the order they
  // were added in.
  bool Before(std::size_t a, std::size_t b) const;
  bool ByName(const TRow& a, const TRow& b) const;
  // What Time, Size and Taken order by: a class first (0 for rows with the key's value, then
  // rows without it: for Taken, rows with a last-write time before rows with none), then the
  // value within the class.
  struct TSortValue {
    std::uint8_t Class;
    std::int64_t Value;
  };
  TSortValue SortValue(std::size_t index) const;
  struct TSortItem;
  static TSortItem ItemOfKey(const char* key, std::size_t row);
  // The item as a reversed order compares it.
  TSortItem Turned(TSortItem item) const;
  TSortItem SortItemOf(std::size_t row) const;
  void SortBatchIn(std::size_t total);
  void MergeBatch(std::vector<TSortItem>& batch, std::size_t total);
  void ApplyOrder(std::vector<std::uint32_t>& order);
  void WriteCount();
  // Removes the rows for which keep[i] is false; keep has Count() entries.
  void Retain(const std::vector<bool>& keep);
  void Compact();

  TGrowingArray<TRow> rows_;  // [0, sorted_) the list; after it a batch being read
  std::size_t sorted_ = 0;
  std::vector<TRowError> problems_;        // empty, or one per row after a run kept failed rows
  std::vector<TTakenTime> taken_;          // empty, or one per row for TSortKey::Taken (kHasTaken)
  std::vector<std::uint32_t> folderRank_;  // by folder, with perFolder_: its place in the order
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
  std::string names_;       // every old name, back to back
  std::string keys_;        // every collation key, back to back
  bool keysMade_ = false;   // every row has its key in keys_ (made when a sort needs them)
  bool asciiKeys_ = false;  // the keys are TCollationKeys::AppendAscii's
  std::size_t problemCount_ = 0;
  std::size_t waitingFacts_ = 0;  // rows of the batch whose facts EndBatch reads
  TSortKey sort_ = TSortKey::Name;
  bool reverse_ = false;
  bool perFolder_ = false;
  bool folderCounts_ = true;
};

// The text whose collation orders names with their digit runs as numbers: each run loses its
// leading zeros and is preceded by its length ("a10" -> "a210", "a9" -> "a19"), so a shorter
// number sorts first and numbers of one length compare digit by digit. A run of 9 digits or
// more has "9" and its length in three digits before it.
std::string DigitsAsNumbers(std::string_view name);

}  // namespace sequora
