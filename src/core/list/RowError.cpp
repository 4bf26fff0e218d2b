// RowError: the words for a row's error, and the name checks made before a run.
#include "core/list/RowError.h"

#include "components/kcConst.h"
#include "components/kcUtils.h"
#include "platform/FileNames.h"

namespace sequora {

// Turns a failed system call into a row's error, a row's error into the words shown for it, and
// checks a new name before a rename. SystemRowError picks a kind from the platform's error, and
// RowErrorText picks the sentence by that kind, so a new cause needs a place in both. FailureText
// builds on RowErrorText and adds where the file ended up. RenameBlocker is the check to call for
// a row: it runs IsValidNewName first and FatKeepsName only after it. No state is kept between
// calls.
TRowError SystemRowError(const platform::TSysError& error) {
  // The change flags win over Cause, and the system code is dropped as 0 because these kinds have
  // fixed words.
  if (error.FolderChanged) return {TRowErrorKind::FolderChanged, kIoFileNotFound, 0};
  if (error.FileChanged) return {TRowErrorKind::FileChanged, kIoFileNotFound, 0};
  switch (error.Cause) {
    case platform::TSysCause::LowerLayerFolder:
      return {TRowErrorKind::LowerLayerFolder, error.IoResult, error.Code};
    case platform::TSysCause::ReadOnly:
      return {TRowErrorKind::ReadOnlyVolume, error.IoResult, error.Code};
    case platform::TSysCause::NameTooLong:
      return {TRowErrorKind::NameTooLongHere, error.IoResult, error.Code};
    case platform::TSysCause::Other: break;
  }
  // Both numbers are kept: RowErrorText asks for the system's message by Code and falls back on
  // IoResult when that is empty.
  return {TRowErrorKind::System, error.IoResult, error.Code};
}

std::string RowErrorText(const TRowError& error) {
  switch (error.Kind) {
    case TRowErrorKind::None: return {};
    case TRowErrorKind::Io: return IOErrorText(error.IoResult);
    case TRowErrorKind::System: {
      std::string text = platform::SystemMessage(error.Code);
      return text.empty() ? IOErrorText(error.IoResult) : text;
    }
    case TRowErrorKind::FolderChanged: return "Folder moved or replaced since it was listed";
    case TRowErrorKind::FileChanged: return "File changed since it was listed";
    case TRowErrorKind::FolderChangedSinceRun: return "Folder moved or replaced since the run";
    case TRowErrorKind::NotFoundSinceRun:
      return "not found under its new name (renamed again or removed)";
    case TRowErrorKind::NewNameTaken: return "another file has its new name now";
    case TRowErrorKind::ContentChanged: return "its content changed since the run";
    case TRowErrorKind::OldNameTaken: return "its old name is taken now";
    case TRowErrorKind::BothNames:
      return "it has both its old and its new name now (a second name of the file), so it is "
             "left as it is";
    case TRowErrorKind::RecordedNameInvalid:
      return "the record gives a name that is not a single valid name, so it is left alone";
    case TRowErrorKind::RecordDamaged: return "this row of the record cannot be read";
    case TRowErrorKind::NameTakenOutsideSet: return "Name taken by a file that is not in the set";
    case TRowErrorKind::NameHeldBySet: return "Name held by another row of the set";
    case TRowErrorKind::NameGivenTwice: return "Name given to another row of the set too";
    case TRowErrorKind::LowerLayerFolder:
      return "This folder comes from a lower layer of an overlay (a container's or an image's "
             "file system), which cannot rename it in place; copy it to the new name and remove "
             "the old one instead";
    case TRowErrorKind::ReadOnlyVolume:
      return "The file system is mounted read-only; mount it for writing (or copy the files "
             "elsewhere) to rename them";
    case TRowErrorKind::NameTooLongHere:
      return "The new name is too long for this file system; choose a shorter name";
    case TRowErrorKind::NameRefusedHere:
      return "This file system (FAT, exFAT) does not take this name: no ? * : < > | \" \\ or "
             "control characters, and no dot or blank at its end";
    case TRowErrorKind::ChangedOrReplaced:
      return "changed or replaced since the run (this file system cannot tell which), so it is "
             "left alone";
    case TRowErrorKind::NotTried: return "not tried: stopped before its turn";
  }
  // Reached only by a value that is none of the kinds above; the switch has no default, so
  // compilers can warn of a kind left without words.
  return {};
}

// An empty `stranded` adds nothing. With kind None and `stranded` "b.tmp" the result is "failed
// (the file is now named b.tmp)".
std::string FailureText(const TRowError& error, std::string_view stranded) {
  std::string text = RowErrorText(error);
  if (text.empty()) text = "failed";
  if (!stranded.empty()) text.append(" (the file is now named ").append(stranded).append(")");
  return text;
}

// The name must be a single path component: a slash would make it a path, and a zero byte would
// end it early as a C string.
bool IsValidNewName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    return false;
  }
  return platform::KeepsNameAsGiven(name);
}

bool FatKeepsName(std::string_view name) {
  for (const char c : name) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, so below
    // 32, and accented names would be refused.
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("?*:<>|\"\\").find(c) != std::string_view::npos) {
      return false;
    }
  }
  // The empty test comes first because back() needs a character. "a." and "a " fail here, ".a"
  // passes.
  return name.empty() || (name.back() != '.' && name.back() != ' ');
}

// Judges the name alone, not whether another file holds it; nullopt means no objection.
std::optional<TRowError> RenameBlocker(std::string_view oldName, std::string_view newName,
                                       const platform::TFolderTraits& where) {
  // A row made from a path that ended in a separator names a folder by its own path; giving
  // "it" a name inside itself would be meaningless, so such a row is never renamed.
  if (oldName.empty() || !IsValidNewName(newName)) return IoRowError(kIoInvalidFilename);
  // Applies only where the folder's traits say FAT names, so "a:b" is refused by this line there
  // and nowhere else.
  if (where.FatNames && !FatKeepsName(newName)) return KindError(TRowErrorKind::NameRefusedHere);
  return std::nullopt;
}

}  // namespace sequora
