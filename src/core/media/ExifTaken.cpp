// ExifTaken: the first directory of a TIFF structure, the Exif directory it points to, and the
// three date entries of either.
#include "core/media/ExifTaken.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sequora {
namespace {

constexpr std::uint16_t kTagExifDirectory = 0x8769;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kTagSubSecTimeOriginal = 0x9291;

// Entry types: the texts are ASCII (some writers say BYTE or UNDEFINED); the directory's
// offset is a LONG or an IFD.
constexpr std::uint16_t kTypeByte = 1, kTypeAscii = 2, kTypeLong = 4, kTypeUndefined = 7;
constexpr std::uint16_t kTypeIfd = 13;

// Directories of real files hold tens of entries; a count beyond this is damage.
constexpr std::uint32_t kMostEntries = 1024;
// A date text is 20 bytes; more of a longer entry is never looked at.
constexpr std::uint32_t kMostText = 64;

struct TTiff {
  TBoundedBytes& Bytes;
  std::uint64_t Base;
  std::uint64_t End;
  bool BigEndian;
};

// The date entries of one directory, as texts.
struct TDirectory {
  std::string Date, SubSeconds, Offset;
  std::uint32_t ExifDirectory = 0;
};

// The text of a text entry, up to its first NUL; empty for any other entry.
std::string TextOf(const TTiff& tiff, const std::uint8_t* entry) {
  const std::uint16_t type = Read16(entry + 2, tiff.BigEndian);
  const std::uint32_t count = Read32(entry + 4, tiff.BigEndian);
  if (type != kTypeAscii && type != kTypeByte && type != kTypeUndefined) return {};
  const std::uint32_t length = std::min(count, kMostText);
  if (length == 0) return {};
  std::string text;
  if (count <= 4) {
    text.assign(reinterpret_cast<const char*>(entry + 8), length);
  } else {
    const std::uint32_t offset = Read32(entry + 8, tiff.BigEndian);
    if (offset > tiff.End - tiff.Base || length > tiff.End - tiff.Base - offset) return {};
    const std::uint8_t* value = tiff.Bytes.At(tiff.Base + offset, length);
    if (value == nullptr) return {};
    text.assign(reinterpret_cast<const char*>(value), length);
  }
  return text.substr(0, text.find('\0'));
}

// The entries of the directory at `offset` that tell the date; none when it cannot be read.
std::optional<TDirectory> ReadDirectory(const TTiff& tiff, std::uint32_t offset) {
  if (offset > tiff.End - tiff.Base || tiff.End - tiff.Base - offset < 2) return std::nullopt;
  const std::uint64_t at = tiff.Base + offset;
  const std::uint8_t* countBytes = tiff.Bytes.At(at, 2);
  if (countBytes == nullptr) return std::nullopt;
  TDirectory found;
  const std::uint32_t count =
      std::min<std::uint32_t>(Read16(countBytes, tiff.BigEndian), kMostEntries);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entryAt = at + 2 + 12 * static_cast<std::uint64_t>(i);
    if (entryAt + 12 > tiff.End) break;
    const std::uint8_t* bytes = tiff.Bytes.At(entryAt, 12);
    if (bytes == nullptr) break;
    // A copy: reading the entry's value may move the window.
    std::uint8_t entry[12];
    std::memcpy(entry, bytes, sizeof entry);
    const std::uint16_t tag = Read16(entry, tiff.BigEndian);
    const std::uint16_t type = Read16(entry + 2, tiff.BigEndian);
    switch (tag) {
      case kTagExifDirectory:
        if ((type == kTypeLong || type == kTypeIfd) && Read32(entry + 4, tiff.BigEndian) == 1)
          found.ExifDirectory = Read32(entry + 8, tiff.BigEndian);
        break;
      case kTagDateTimeOriginal: found.Date = TextOf(tiff, entry); break;
      case kTagSubSecTimeOriginal: found.SubSeconds = TextOf(tiff, entry); break;
      case kTagOffsetTimeOriginal: found.Offset = TextOf(tiff, entry); break;
      default: break;
    }
  }
  return found;
}

std::optional<TTakenTime> TakenOf(const TDirectory& directory) {
  std::optional<TTakenTime> taken = ParseExifDateTime(directory.Date);
  if (taken) {
    taken = WithExifOffset(WithExifSubSeconds(*taken, directory.SubSeconds), directory.Offset);
  }
  return taken;
}

}  // namespace

bool IsTiffHeader(const std::uint8_t* bytes) {
  const bool little = bytes[0] == 'I' && bytes[1] == 'I';
  const bool big = bytes[0] == 'M' && bytes[1] == 'M';
  if (!little && !big) return false;
  const std::uint16_t magic = Read16(bytes + 2, big);
  return magic == 42 || magic == 0x4F52 || magic == 0x5352 || magic == 0x55;
}

std::optional<TTakenTime> ReadExifTaken(TBoundedBytes& bytes, std::uint64_t base,
                                        std::uint64_t end) {
  if (end < base || end - base < 8) return std::nullopt;
  const std::uint8_t* header = bytes.At(base, 8);
  if (header == nullptr || !IsTiffHeader(header)) return std::nullopt;
  const TTiff tiff{bytes, base, end, header[0] == 'M'};
  const std::uint32_t first = Read32(header + 4, tiff.BigEndian);
  const std::optional<TDirectory> ifd0 = ReadDirectory(tiff, first);
  if (!ifd0) return std::nullopt;
  if (ifd0->ExifDirectory != 0 && ifd0->ExifDirectory != first) {
    if (const std::optional<TDirectory> exif = ReadDirectory(tiff, ifd0->ExifDirectory)) {
      if (auto taken = TakenOf(*exif)) return taken;
    }
  }
  return TakenOf(*ifd0);
}

}  // namespace sequora
