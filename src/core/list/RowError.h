// RowError: why a row could not be renamed (by a run, or back by an undo), kept as codes; the
// words are made when shown. Also the checks that tell before a run that a name cannot be given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileOps.h"
#include "platform/PinnedFolder.h"

namespace sequora {

enum class TRowErrorKind : std::uint8_t {
  None,
  Io,             // an I/O result code (IOErrorText)
  System,         // the system's own error code, with the I/O result code of its meaning
  FolderChanged,  // the folder's path no longer leads to the folder the plan read
  FileChanged,    // the name holds another file than the one listed
  // An undo's reasons for leaving a row alone:
  FolderChangedSinceRun,  // the folder the run renamed in is not where the record says
  NotFoundSinceRun,       // the file is under none of the names the run could have given it
  NewNameTaken,           // another file holds the row's new name
  ContentChanged,         // the file is there, but its length is not what the run saw
  OldNameTaken,           // something else holds the old name now
  BothNames,              // the file holds both its old and its new name (a second link)
  RecordedNameInvalid,    // the record gives a name that is no single valid name
  RecordDamaged,          // the record's line for the row cannot be read
  // A plan's clashes, known before a run:
  NameTakenOutsideSet,  // a file that is no row of the set holds the new name
  NameHeldBySet,        // another row holds the new name as its old one when this row's turn comes
  NameGivenTwice,       // an earlier row of the same folder gets the same new name
  // What a file system cannot do, in words that say what to do instead:
  LowerLayerFolder,  // an overlay cannot rename a folder of its lower layer in place
  ReadOnlyVolume,    // the file system is mounted read-only
  NameTooLongHere,   // the name is longer than the folder's file system takes
  NameRefusedHere,   // the folder's file system (FAT, exFAT) does not take such a name
  // An undo's reason: where no inode tells files apart, a file that is not as the run left it
  // may be the file written to, or another one.
  ChangedOrReplaced,
  // The run (or the undo) was asked to stop before the row's turn came: its file was not
  // touched. A run's row keeps its old name (Unchanged); an undo's is left where it is (Failed,
  // so that the run is not taken for undone).
  NotTried,
};

struct TRowError {
  TRowErrorKind Kind = TRowErrorKind::None;
  std::int32_t IoResult = 0;
  std::int32_t Code = 0;  // errno or GetLastError, for System
  explicit operator bool() const { return Kind != TRowErrorKind::None; }
  bool operator==(const TRowError&) const = default;
};

inline TRowError IoRowError(std::int32_t ioResult) { return {TRowErrorKind::Io, ioResult, 0}; }
inline TRowError KindError(TRowErrorKind kind) { return {kind, 0, 0}; }
// A failed file operation as a row error: a changed folder or file by its kind, anything else
// by the system's code.
TRowError SystemRowError(const platform::TSysError& error);

// The words for an error: the system's message, or the I/O result code's text, or the words of
// its kind ("Folder moved or replaced since it was listed", "File changed since it was listed",
// and an undo's reasons). Empty for no error.
std::string RowErrorText(const TRowError& error);

// The words for a row that failed, wherever they are shown or recorded: its error's words
// ("failed" when it has none), and, when the row's file was left under another name than it
// had (`stranded`, a temporary name it could go neither on nor back from), that name too
// ("... (the file is now named .sequora-7.tmp)").
std::string FailureText(const TRowError& error, std::string_view stranded = {});

// True when `name` can be given to a file of this platform exactly as it stands and stays in
// its folder: not empty, ".", ".." or holding a separator; on Windows also none of < > : " / \ | ?
// * or a control character, no trailing dot or blank, no reserved device name, at most 255 UTF-16
// units; on POSIX at most 255 bytes.
bool IsValidNewName(std::string_view name);

// Why a row of this old name cannot be renamed to `newName`, known before trying: "Invalid
// filename" for a new name that IsValidNewName refuses or a row without an old name, and
// NameRefusedHere for a name the folder's file system does not take (`where`).
std::optional<TRowError> RenameBlocker(std::string_view oldName, std::string_view newName,
                                       const platform::TFolderTraits& where = {});

// Whether a file system with FAT's names takes `name` as it stands: none of ? * : < > | " or a
// backslash or a control character, no trailing dot or blank.
bool FatKeepsName(std::string_view name);

}  // namespace sequora
