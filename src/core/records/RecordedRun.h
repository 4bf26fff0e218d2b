// RecordedRun: what a run's record says of its run, as the readers give it: its folders, its
// rows with their names back to back, how the run and its undos went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/RowOutcome.h"
#include "platform/PinnedFolder.h"

namespace sequora {

// A folder of the run: its path as the run used it (absolute), its identity then, and how its
// file system told files apart (records before the rule was written: by inode and birth).
struct TRecordedFolder {
  std::string Path;
  platform::TFileIdentity Identity;
  platform::TIdentityRule Rule = platform::TIdentityRule::InodeBirth;
};

// One row of the run: the file `File` (of length `Size` where known) was to go from its old name
// to its new one in folder `Folder`, parked under its temporary name first where it has one.
// A damaged row has no names and no file.
struct TRecordedRow {
  std::uint32_t Index = 0;   // its place in the run's list
  std::uint32_t Folder = 0;  // into TRecordedRun::Folders
  std::uint32_t NamesAt = 0;
  std::uint16_t OldSize = 0, NewSize = 0, TempSize = 0;
  bool HasSize = false;
  bool Damaged = false;
  std::uint32_t Links = 0;  // the names the file had before the run; 0 when not recorded
  std::int64_t Size = 0;
  // The last write, a stamp; 0 where the folder's rule does not look at it (or a folder).
  std::int64_t Written = 0;
  platform::TFileIdentity File;
};

// Where an undo stands with a run: never tried, started but not ended (it died), ended with
// rows left alone, or ended with every row back.
enum class TUndoState : std::uint8_t { None, Interrupted, Partly, Done };

// A temporary name an undo parked a row (by ordinal) under.
struct TUndoTemporary {
  std::uint32_t Ordinal = 0;
  std::string Name;
};

// What a record says of its run, whole.
struct TRecordedRun {
  std::string Path;
  std::int64_t Bytes = 0;  // the record's length when it was opened to be read
  std::string Id;
  int Version = 0;
  std::uint64_t Seq = 0;  // 0 for records of the first version
  std::string Started;    // UTC, ISO 8601
  std::string Order;      // "list" or "safe"
  std::size_t DeclaredRows = 0;
  std::vector<TRecordedFolder> Folders;
  std::vector<TRecordedRow> Rows;  // in the record's order (ordinals)
  std::string Names;               // every row's names back to back
  // Rows the record declares but that could not be read or trusted (in Rows or missing).
  std::size_t DamagedRows = 0;
  // Whether renaming may have begun: false for a record that ends inside its head, as one of a
  // run that stopped while its head was written does (its renames begin only once the head is
  // whole on the disk). Rows holds then only the rows it confirms; the rest are no loss unless
  // the files show that renaming began all the same (the record was cut since): an undo looks.
  bool RenamingBegan = true;
  TResultCounts Counts;         // of the run, as far as its record tells
  std::vector<bool> RunFailed;  // by ordinal: the run's record says the row failed
  bool Ended = false;
  std::vector<TUndoTemporary> UndoTemporaries;
  std::size_t Undos = 0;  // undos started
  TUndoState Undone = TUndoState::None;
  TResultCounts UndoCounts;  // of the last undo that ended

  std::string_view OldName(const TRecordedRow& row) const {
    return std::string_view(Names).substr(row.NamesAt, row.OldSize);
  }
  std::string_view NewName(const TRecordedRow& row) const {
    return std::string_view(Names).substr(row.NamesAt + row.OldSize, row.NewSize);
  }
  std::string_view Temporary(const TRecordedRow& row) const {
    return std::string_view(Names).substr(row.NamesAt + row.OldSize + row.NewSize, row.TempSize);
  }
};

}  // namespace sequora
