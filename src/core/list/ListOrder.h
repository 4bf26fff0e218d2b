// ListOrder: the order of a list's rows, which numbering and renaming in list order follow: the
// key chosen, the folders' places when each is numbered on its own, and the sort of each batch
// of rows and its merge with the rows already in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/list/ListRows.h"
#include "core/list/SortKeys.h"
#include "platform/PinnedFolder.h"

namespace sequora {

// The order of the list's rows. The window keeps Name; the others are the command line's.
enum class TSortKey : std::uint8_t {
  Name,     // the locale's word sort of the old names, digits compared as characters
  Natural,  // the same, with every run of digits compared as the number it writes (2 before 10)
  Given,    // the order in which the paths were added
  Time,     // last-write time, oldest first; rows without one (folders) after the rest
  Size,     // size, smallest first; rows without one (folders, unreadable files) after the rest
  Taken,    // when the photo or video was taken (TakenTime.h), read from the file when it is
            // added; rows without that date after the rest, by last-write time
};

// Rows that the key finds equal are ordered by name, and equal names keep the order they were
// added in. The choices are made before the first row comes.
class TListOrder {
 public:
  void SetSort(TSortKey key) { sort_ = key; }
  TSortKey Sort() const { return sort_; }
  // The key's order turned round: the largest (latest, last by name, last given) first. Rows
  // the key finds equal still go by name, ascending, and rows without the key's value still
  // come last.
  void SetReverse(bool reverse) { reverse_ = reverse; }
  bool Reverse() const { return reverse_; }
  // Each folder numbered as a list of its own: the rows are grouped by folder, folders in the
  // order of their paths (the locale's word sort; two paths of one folder are one folder), each
  // folder's rows in the key's order. `folderCounts`: the "of N" of each folder is its row count.
  void SetPerFolder(bool perFolder, bool folderCounts) {
    perFolder_ = perFolder;
    folderCounts_ = folderCounts;
  }
  bool PerFolder() const { return perFolder_; }
  bool FolderCounts() const { return folderCounts_; }

  // Whether the order needs the rows' facts (and dates taken) before it can be made: an order
  // by time, size or date taken.
  bool NeedsFacts() const;
  // The folders' places, made anew before each batch is sorted in (with PerFolder): each
  // identity's first folder stands for every path to it, and those are ordered by the locale's
  // word sort of their paths, equal keys by their bytes.
  void RankFolders(const std::vector<platform::TPinnedFolder>& folders);
  // A folder's place among the folders (with PerFolder): rows of one place are numbered together.
  std::uint32_t FolderRank(std::uint32_t folder) const { return folderRank_[folder]; }

  // Sorts the batch [sorted, rows.size()) in among the rows before it, which are in order
  // already: one sort of the batch, then one merge (rows already there go first among equal
  // names: they were added earlier). Gives the order the rows are to take: order[k] is the row
  // that goes to place k. Makes the rows' collation keys where the order needs them.
  std::vector<std::uint32_t> SortIn(TListRows& rows, std::size_t sorted);

  // The list let folders go and numbered the rest anew: newIndex[f] is folder f's new number,
  // kNoKey for one let go; `count` folders are left.
  void RenumberFolders(const std::vector<std::uint32_t>& newIndex, std::size_t count);
  // Lets go of the collation keys when no more rows will come: a later batch makes them again.
  void ReleaseKeys(TListRows& rows) { keys_.Release(rows); }
  // Rows have gone: the keys of those that stay are kept compact, and none are kept for an
  // empty list.
  void RowsRemoved(TListRows& rows);

 private:
  // What Time, Size and Taken order by: a class first (0 for rows with the key's value, then
  // rows without it: for Taken, rows with a last-write time before rows with none), then the
  // value within the class.
  struct TSortValue {
    std::uint8_t Class;
    std::int64_t Value;
  };
  // A row in a batch's sort: the key's first 12 bytes, big-endian (so they compare as the bytes
  // do; a shorter key is padded with zeros, as its end compares), or the value it sorts by,
  // beside the row number: most comparisons end there, without a look at the keys themselves.
  struct TSortItem {
    std::uint64_t Prefix;
    std::uint32_t More;
    std::uint32_t Row;
  };

  TSortValue SortValue(const TListRows& rows, std::size_t index) const;
  static TSortItem ItemOfKey(const char* key, std::size_t row);
  // The item as a reversed order compares it.
  TSortItem Turned(TSortItem item) const;
  TSortItem SortItemOf(const TListRows& rows, std::size_t row) const;
  // The order of the rows at `a` and `b`: their indexes, which in a batch are the order they
  // were added in.
  bool Before(const TListRows& rows, std::size_t a, std::size_t b) const;
  bool ByName(const TListRows& rows, const TListRow& a, const TListRow& b) const;
  std::vector<std::uint32_t> Merge(const TListRows& rows, std::vector<TSortItem>& batch,
                                   std::size_t sorted) const;

  TSortKey sort_ = TSortKey::Name;
  bool reverse_ = false;
  bool perFolder_ = false;
  bool folderCounts_ = true;
  std::vector<std::uint32_t> folderRank_;  // by folder, with perFolder_: its place in the order
  TSortKeys keys_;
};

}  // namespace sequora
