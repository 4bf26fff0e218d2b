// PinnedFolder: a folder held open from the moment the plan reads it, and every file operation
// the list and the renaming run make inside it, by name.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/UniqueHandle.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/ReadOnlyFile.h"

namespace sequora::platform {

// Which file or folder this is, whatever path leads to it: device and inode on POSIX, volume
// serial number and file ID on Windows. All zero when unknown. An inode number is given again to
// the next new file once its file is gone (an editor that saves by writing a new file and
// removing the old one gets the same number back), so on POSIX the birth time, where the file
// system keeps one, is part of the identity. Windows file IDs carry a sequence number that
// changes when an ID is reused, so Birth stays 0 there.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Index = 0;
  std::uint64_t Birth = 0;  // microseconds since 1970 (UTC); 0 when the file system keeps none
  bool Known() const { return Device != 0 || Index != 0; }
  bool operator==(const TFileIdentity&) const = default;
  // The same file, where a birth time known on one side only (an older record, a file system
  // that keeps none) does not count against it.
  bool IsSameFileAs(const TFileIdentity& other) const {
    return Device == other.Device && Index == other.Index &&
           (Birth == 0 || other.Birth == 0 || Birth == other.Birth);
  }
};

// The facts of one entry as the list keeps them. The time stays the file system's stamp (made
// local when it is shown), and the open check's answer is taken from the same look. A link is
// shown by what it leads to, but told apart from other files by its own facts (OwnSize and
// OwnStamp), as a rename moves the link itself.
struct TEntryFacts {
  std::int32_t Attributes = -1;  // Windows attribute bits; -1 when they cannot be read
  std::int64_t Size = 0;         // of a readable file; else 0
  // Last write: microseconds since 1970 (POSIX), FILETIME (Windows); both finer than any file
  // system's own steps that matter here, and alike for every file of one file system.
  std::int64_t Stamp = 0;
  bool HasTime = false;       // false for a folder and for what cannot be read
  bool ReadError = false;     // a file that cannot be opened for reading or sized
  std::int32_t Access = 0;    // what CheckOpen would say: kIoOk, kIoFileNotFound, kIoFileNotOpen
  TFileIdentity Identity;     // of the name itself (a link, not its target)
  std::uint32_t Names = 1;    // how many names (hard links) the file has
  bool IsLink = false;        // the name is a symbolic link (or another reparse point)
  std::int64_t OwnSize = 0;   // a link's own length
  std::int64_t OwnStamp = 0;  // a link's own last write
};

// Which file a name holds now, as far as a record of a run needs to tell whether it is still
// the file the run renamed: its identity, length (0 for a folder) and last write (0 for a
// folder), all of the name itself (a link not followed), and how many names (hard links) it has.
struct TNameIdentity {
  TFileIdentity Identity;
  std::int64_t Size = 0;
  std::int64_t Written = 0;  // a stamp, as TEntryFacts::Stamp
  std::uint32_t Names = 1;
  bool IsFolder = false;
};

// Which facts tell a file from every other one across a rename, strongest first. What survives
// a rename differs by file system; the folder's file system decides (TFolderTraits), and a run's
// record keeps the rule of each folder, so that its undo tells files apart as the run did.
enum class TIdentityRule : std::uint8_t {
  // Device and inode (file ID), and the birth time where the file system keeps one: the inode
  // survives a rename and the birth time tells a reused inode (ext4, xfs, btrfs, tmpfs, NTFS).
  InodeBirth = 0,
  // Device and inode, with the size and last write: the inode survives a rename, but no birth
  // time tells a reused one (ext2, ntfs-3g, network mounts) or the birth time changes when the
  // file is renamed (an overlay copies a lower layer's file up).
  InodeSizeTime = 1,
  // The size and last write, and the birth time where the file system keeps one: the inode
  // does not survive a rename or a remount (FUSE mounts that number inodes by path, FAT and
  // exFAT on Windows). A folder is told by being a folder (and its birth time where kept).
  SizeTime = 2,
  // The size alone: neither the inode nor any time survives a rename (fusefat gives a renamed
  // file the time of the rename). Files of one length cannot be told apart there.
  Size = 3,
};

// What a name must hold for a step on it to go ahead: the file as the plan (or the run's
// record) saw it, told apart by `Rule`.
struct TExpectedFile {
  TExpectedFile() = default;
  // A file told by inode and birth time alone.
  TExpectedFile(const TFileIdentity& identity) : Identity(identity) {}  // NOLINT: a widening

  TFileIdentity Identity;
  std::int64_t Size = -1;    // of the name itself; -1 when unknown
  std::int64_t Written = 0;  // last write, a stamp; 0 when unknown
  bool IsFolder = false;
  TIdentityRule Rule = TIdentityRule::InodeBirth;
  // Whether there is anything to check: a rule that looks at no inode needs a fact of its own.
  bool Known() const {
    return Rule == TIdentityRule::SizeTime || Rule == TIdentityRule::Size
               ? Size >= 0 || Written != 0 || IsFolder
               : Identity.Known();
  }
};

// How a name's file compares with the file expected there.
enum class TFileMatch : std::uint8_t {
  Other,   // another file
  Unsure,  // the same inode, but size or last write differ: written to, or a reused inode
  Edited,  // the same file (its birth time says so), written to since
  Same,    // the very file, as it was
};
TFileMatch MatchFile(const TExpectedFile& expected, const TNameIdentity& found);
// Whether a step may go ahead on `found`: the very file, written to or not.
inline bool IsTheFile(const TExpectedFile& expected, const TNameIdentity& found) {
  const TFileMatch match = MatchFile(expected, found);
  return match == TFileMatch::Same || match == TFileMatch::Edited;
}

// What a folder's file system keeps across a rename and which names it takes, found out when the
// folder is pinned.
struct TFolderTraits {
  TIdentityRule Rule = TIdentityRule::InodeBirth;
  bool IgnoresCase = false;  // names that differ only in case are one entry
  // Refuses the characters FAT and exFAT reserve (? * : < > | " \ and control characters) and
  // names that end in a dot or a blank (which Windows and the kernel's FAT drivers drop).
  bool FatNames = false;
  // Each call is a round trip to a server (network file systems, and FUSE file systems but
  // the local disks' FAT, exFAT and NTFS): calls that do not wait for one another are kept in
  // flight together.
  bool Remote = false;
};

// The local time of a stamp of TEntryFacts; none when the system cannot express it.
std::optional<TLocalTime> LocalTimeOfStamp(std::int64_t stamp);
// The moment of a stamp as seconds since 1970 (UTC), rounded down.
std::int64_t UnixSecondsOfStamp(std::int64_t stamp);
// The local time of a moment given as seconds since 1970 (UTC); none when the system cannot
// express it.
std::optional<TLocalTime> LocalTimeOfUnixSeconds(std::int64_t seconds);

// How a folder's file system renames without replacing, learned at its first rename there (on
// POSIX: by the rename itself, by link and unlink, or over a placeholder of ours).
// Renames of one folder may be carried out by several threads at once: what one learns, the
// others read (two that learn it together learn the same).
struct TRenameWays {
  enum TWay : std::uint8_t { Unknown, Works, Refused };
  class TLearned {
   public:
    TLearned() = default;
    TLearned(const TLearned& other) : way_(TWay(other)) {}
    TLearned& operator=(const TLearned& other) {
      *this = TWay(other);
      return *this;
    }
    TLearned& operator=(TWay way) {
      way_.store(way, std::memory_order_relaxed);
      return *this;
    }
    operator TWay() const { return way_.load(std::memory_order_relaxed); }  // NOLINT: a value

   private:
    std::atomic<TWay> way_{Unknown};
  };
  TLearned NoReplaceFlag;
  TLearned Links;
};

// The handle of a pinned folder: a descriptor opened with O_PATH on POSIX, a directory handle
// on Windows.
using TFolderHandle = TUniqueHandle<TSystemHandleTraits>;

// One folder, opened once by the path text the user gave (its folder part: "" is the working
// folder, "C:" the drive's current folder) and from then on reached through the handle only:
// a folder renamed, moved or replaced later does not change which folder the operations act in.
class TPinnedFolder {
 public:
  TPinnedFolder() = default;
  // Opens the folder that `text` names now, following links as the facts do. A folder that
  // cannot be opened gives a pin that is not open; every operation then fails as the path
  // would have (not found, or access denied).
  explicit TPinnedFolder(std::string text);
  // Opens the folder `name` inside `parent` (a link not followed), reached through the parent's
  // handle, so that it is found however the parent's path reads now; its text is the parent's
  // text joined with `name`.
  TPinnedFolder(const TPinnedFolder& parent, std::string_view name);
  TPinnedFolder(TPinnedFolder&&) noexcept = default;
  TPinnedFolder& operator=(TPinnedFolder&&) noexcept = default;

  const std::string& Text() const { return text_; }
  bool IsOpen() const { return static_cast<bool>(handle_); }
  const TFileIdentity& Identity() const { return identity_; }
  const TFolderTraits& Traits() const { return traits_; }

  // Whether the folder's text still leads to this very folder (it was not renamed away,
  // replaced by another folder or by a link to one).
  bool StillAtItsPath() const;

  // The facts of `name` inside the folder; an empty name is the folder itself.
  TEntryFacts ReadFacts(std::string_view name) const;
  // CheckOpen of `name` inside the folder.
  std::int32_t CheckOpen(std::string_view name) const;
  // NameExists of `name` inside the folder (a dangling link exists).
  bool NameExists(std::string_view name) const;
  // What `name` holds now; nullopt when nothing has that name (or it cannot be looked at).
  std::optional<TNameIdentity> Identify(std::string_view name) const;
  // Calls `visit` with each name the folder holds (not "." and "..") while it returns true;
  // true when every name was visited. False when the folder cannot be listed or `visit`
  // stopped: the caller then looks names up one by one. On Windows a file's short name is
  // visited too, where it has one.
  bool ListNames(const std::function<bool(std::string_view)>& visit) const;
  // Removes `name` when it is a name of `file` that the file does not need: the file has more
  // than `namesBefore` names and is no folder. The check and the removal cannot be told apart by
  // another program: on POSIX the name is first moved to a private name of its own (never
  // replacing), checked there and only then removed (or given back when it is not such a name);
  // on Windows the file is opened by the name and checked and removed through that handle.
  // Fails with FileChanged set when `name` holds another file or the file needs the name.
  TSysError RemoveExtraName(std::string_view name, const TFileIdentity& file,
                            std::uint32_t namesBefore) const;
  // Whether `name` and `other` are both regular files that hold `file` (as its rule tells it)
  // and the very same bytes. Where a file system numbers files by name and counts no links
  // (sshfs), this is all that tells the two names of one file, as a rename by link and unlink
  // that stopped between the two leaves them, from two files.
  bool SameBytes(std::string_view name, std::string_view other, const TExpectedFile& file) const;
  // Removes `name` while SameBytes(name, kept, file) holds, checked as RemoveExtraName checks:
  // the bytes stay under `kept`, so nothing is lost even where `name` was a copy. Fails with
  // FileChanged set otherwise. Windows never renames by link, and refuses.
  TSysError RemoveDuplicateName(std::string_view name, std::string_view kept,
                                const TExpectedFile& file) const;
  // RenameNoReplace from one name of the folder to another of the same folder; safe to call
  // from several threads at once (for renames that do not touch one another's names). On POSIX the
  // descriptor itself keeps both names inside the folder. On Windows the handle does too, but
  // Wine looks names under a folder handle up by the folder's path: there each rename first
  // checks that the path still leads to the folder (else it fails with FolderChanged set).
  // When `file` is known, `from` must hold that very file right before the rename (else it
  // fails with FileChanged set): on Windows the file is opened by `from`, checked and renamed
  // through that handle; on POSIX the name is looked at right before it is renamed.
  // Where the file system cannot refuse to replace in the rename itself (nor link), the new
  // name is first made as an empty placeholder of ours, exclusively, and the rename goes over
  // it only while it is still that placeholder (a folder over an empty folder of ours, which
  // the system will not replace once someone has put something in it).
  TSysError RenameNoReplace(std::string_view from, std::string_view to,
                            const TExpectedFile& file = {}) const;
  // Whether `name` holds an empty placeholder such as RenameNoReplace makes, left behind by a
  // run that was killed before its rename (TSysError FileChanged when it holds anything else),
  // and if so removes it.
  TSysError RemovePlaceholder(std::string_view name) const;
  // Opens `name` inside the folder to read its bytes, when it is a regular file (through a
  // link); a file that is not open when it cannot be, or is anything else.
  TReadOnlyFile OpenToRead(std::string_view name) const;

 private:
  // Reads the identity and mount of the folder just opened (or keeps why it could not be).
  void Describe();

  std::string text_;
  TFolderHandle handle_;
  TFileIdentity identity_;
  TFolderTraits traits_;
  mutable TRenameWays ways_;
  int openError_ = 0;  // errno or GetLastError of the failed open
  bool readOnlyMount_ = false;
  unsigned user_ = 0;  // POSIX: the effective user the facts are read for
};

#ifdef _WIN32
// A test's stand-in for a FAT volume under Wine (whose file IDs are the inode numbers beneath):
// while on, folders pinned are taken for FAT32's and a file's ID changes with the length of
// the name it is reached by, as a rename to a longer name changes it on FAT.
void SimulateFatFileIds(bool on);
#endif

}  // namespace sequora::platform
