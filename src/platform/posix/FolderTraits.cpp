// FolderTraits (POSIX): the file system's type (statfs), for FUSE and SMB the mount table's
// line of the folder's mount, and the case-folding flag of an ext4 or f2fs folder.
#include "platform/posix/FolderTraits.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace sequora::platform {
namespace {

// statfs's f_type of the file systems named here (linux/magic.h, and the drivers' own).
constexpr std::uint64_t kExt = 0xEF53;  // ext2, ext3, ext4
constexpr std::uint64_t kXfs = 0x58465342;
constexpr std::uint64_t kBtrfs = 0x9123683E;
constexpr std::uint64_t kTmpfs = 0x01021994;
constexpr std::uint64_t kRamfs = 0x858458F6;
constexpr std::uint64_t kF2fs = 0xF2F52010;
constexpr std::uint64_t kJfs = 0x3153464A;
constexpr std::uint64_t kReiser = 0x52654973;
constexpr std::uint64_t kZfs = 0x2FC12FC1;
constexpr std::uint64_t kBcachefs = 0xCA451A4E;
constexpr std::uint64_t kNilfs = 0x3434;
constexpr std::uint64_t kNtfs3 = 0x7366746E;
constexpr std::uint64_t kOverlay = 0x794C7630;
constexpr std::uint64_t kNfs = 0x6969;
constexpr std::uint64_t kCifs = 0xFF534D42;
constexpr std::uint64_t kSmb2 = 0xFE534D42;
constexpr std::uint64_t kCeph = 0x00C36400;
constexpr std::uint64_t k9p = 0x01021997;
constexpr std::uint64_t kVfat = 0x4D44;  // the kernel's msdos and vfat
constexpr std::uint64_t kExfat = 0x2011BAB0;
constexpr std::uint64_t kFuse = 0x65735546;

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

bool HasOption(std::string_view options, std::string_view option) {
  for (std::size_t at = 0; at <= options.size();) {
    std::size_t end = options.find(',', at);
    if (end == std::string_view::npos) end = options.size();
    const std::string_view one = options.substr(at, end - at);
    if (one == option ||
        (one.starts_with(option) && one.size() > option.size() && one[option.size()] == '=')) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

// FAT and exFAT: inode numbers made up by the driver, names without case, FAT's names. A birth
// time, where the driver gives one, is looked at file by file.
constexpr TFolderTraits kFatLike{TIdentityRule::SizeTime, true, true};

struct TMountLine {
  std::string Kind;
  std::string Options;
};

// The mount table's type and options of the mount `id`, read once per mount a process meets.
TMountLine MountLineOf(std::uint64_t id) {
  static std::mutex guard;
  static std::unordered_map<std::uint64_t, TMountLine> known;
  const std::lock_guard<std::mutex> lock(guard);
  if (const auto found = known.find(id); found != known.end()) return found->second;
  TMountLine line;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string text; std::getline(table, text);) {
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    std::istringstream fields(text);
    std::uint64_t mount = 0;
    if (!(fields >> mount) || mount != id) continue;
    std::string field;
    while (fields >> field && field != "-") {}
    std::string source;
    fields >> line.Kind >> source >> line.Options;
    break;
  }
  known.emplace(id, line);
  return line;
}

TFolderTraits Remote(TFolderTraits traits) {
  traits.Remote = true;
  return traits;
}

}  // namespace

TFolderTraits TraitsOfMount(const TMountFacts& facts) {
  const TIdentityRule local =
      facts.HasBirth ? TIdentityRule::InodeBirth : TIdentityRule::InodeSizeTime;
  switch (facts.Type) {
    case kExt:
    case kF2fs: return {local, facts.CaseFolded, false};
    case kXfs:
    case kBtrfs:
    case kTmpfs:
    case kRamfs:
    case kJfs:
    case kReiser:
    case kZfs:
    case kBcachefs:
    case kNilfs: return {local, false, false};
    case kNtfs3: return {local, HasOption(facts.Options, "nocase"), false};
    // A lower layer's file gets a new birth time when the overlay copies it up at its rename.
    case kOverlay: return {TIdentityRule::InodeSizeTime, false, false};
    case kNfs:
    case kCeph:
    case k9p: return Remote({TIdentityRule::InodeSizeTime, false, false});
    case kCifs:
    case kSmb2:
      // Without the server's inode numbers the client makes its own, which a rename does not
      // keep.
      return Remote({HasOption(facts.Options, "noserverino") ? TIdentityRule::SizeTime
                                                             : TIdentityRule::InodeSizeTime,
                     HasOption(facts.Options, "nocase"), false});
    case kVfat:
    case kExfat: return kFatLike;
    case kFuse: {
      // ntfs-3g keeps the record number of a file as its inode number, across renames and
      // remounts alike.
      if (facts.NtfsMarks) return {TIdentityRule::InodeSizeTime, false, false};
      const std::string_view kind = facts.Kind;
      const std::size_t dot = kind.find('.');
      const std::string_view subtype = dot == std::string_view::npos ? "" : kind.substr(dot + 1);
      // A block device's FUSE file system without ntfs-3g's marks is, in practice, exFAT or FAT
      // (exfat-fuse names no subtype).
      const bool fat =
          subtype.find("fat") != std::string_view::npos || (kind == "fuseblk" && subtype.empty());
      // fusefat gives a renamed file the time of the rename.
      if (subtype == "fusefat") return {TIdentityRule::Size, true, true};
      if (fat) return kFatLike;
      // Every other FUSE file system may number its inodes by path, as sshfs does, and may
      // reach its files over a network (FAT, exFAT and ntfs-3g above are a local disk's).
      return Remote({TIdentityRule::SizeTime, false, false});
    }
    default:
      // A file system not named here: its inode is taken to survive a rename, but not a birth
      // time to tell a reused inode.
      return {TIdentityRule::InodeSizeTime, false, false};
  }
}

TFolderTraits ReadFolderTraits(int fd, std::uint64_t type, bool hasBirth, std::uint64_t mountId) {
  TMountFacts facts;
  facts.Type = type;
  facts.HasBirth = hasBirth;
  const bool needsLine = type == kFuse || type == kCifs || type == kSmb2 || type == kNtfs3;
  if (needsLine && mountId != 0) {
    TMountLine line = MountLineOf(mountId);
    facts.Kind = std::move(line.Kind);
    facts.Options = std::move(line.Options);
  }
  if (type == kExt || type == kF2fs || type == kFuse) {
    // The flag and the attributes are read through a descriptor that can be read.
    const int readable = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (readable >= 0) {
      if (type == kFuse) {
        char value[8];
        facts.NtfsMarks = ::fgetxattr(readable, "system.ntfs_attrib", value, sizeof value) >= 0;
      } else {
        int flags = 0;
        facts.CaseFolded =
            ::ioctl(readable, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
      }
      ::close(readable);
    }
  }
  return TraitsOfMount(facts);
}

}  // namespace sequora::platform
