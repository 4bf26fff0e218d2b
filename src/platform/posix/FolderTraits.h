// FolderTraits (POSIX): what a folder's file system keeps across a rename and which names it
// takes, from the file system's type, the mount's kind and the folder's own flags.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PinnedFolder.h"

namespace sequora::platform {

// What the system tells of the file system a folder is on.
struct TMountFacts {
  std::uint64_t Type = 0;  // statfs's f_type
  // For mounts whose kind the type does not tell (FUSE, SMB): the mount's type as the mount
  // table gives it ("fuse.sshfs", "fuseblk") and its file system's options.
  std::string Kind;
  std::string Options;
  bool HasBirth = false;    // the folder has a birth time (so its files have one)
  bool CaseFolded = false;  // an ext4 or f2fs folder that folds case
  bool NtfsMarks = false;   // the folder answers ntfs-3g's own attributes
};

// The traits that follow from the facts: the rules of the file systems named, and for a FUSE
// mount of a kind not known here the weakest (its inode numbers may be given by path).
TFolderTraits TraitsOfMount(const TMountFacts& facts);

// Gathers the facts of the folder open as `fd` (an O_PATH descriptor is enough) whose statfs
// type is `type`, with the birth time and mount id statx gave for it, and decides.
TFolderTraits ReadFolderTraits(int fd, std::uint64_t type, bool hasBirth, std::uint64_t mountId);

}  // namespace sequora::platform
