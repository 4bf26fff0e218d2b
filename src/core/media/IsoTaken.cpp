// IsoTaken: the boxes of an ISO base media file, walked by their headers (each box is skipped by
// its size, so a video's media data is never read), down to the Exif item or the movie header.
#include "core/media/IsoTaken.h"

#include <limits>

#include "core/media/ExifTaken.h"

namespace sequora {
namespace {

constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();
// Files have a handful of top-level boxes and tens of boxes in any one box; a walk past this
// many is walking damage.
constexpr int kMostBoxes = 64;
// Items of a HEIF file: one for each image, tile, thumbnail and metadata block.
constexpr std::uint32_t kMostItems = 4096;
// Seconds from 1904-01-01, where the movie header counts from, to 1970-01-01; and to the end of
// year 9999, past which no time is believed.
constexpr std::uint64_t kSecondsTo1970 = 2082844800;
constexpr std::uint64_t kSecondsTo10000 = kSecondsTo1970 + 253402300800;

constexpr std::uint32_t FourCc(const char (&text)[5]) {
  return static_cast<std::uint32_t>(text[0]) << 24 | static_cast<std::uint32_t>(text[1]) << 16 |
         static_cast<std::uint32_t>(text[2]) << 8 | static_cast<std::uint32_t>(text[3]);
}

struct TBox {
  std::uint32_t Type = 0;
  std::uint64_t Body = 0;  // where its content starts
  std::uint64_t End = 0;   // kNoEnd: it runs to the end of the file
};

// The box whose header is at `at`, which must end by `limit`; false when its header cannot be
// read or it does not fit.
bool ReadBox(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t limit, TBox& box) {
  if (at > limit || limit - at < 8) return false;
  const std::uint8_t* header = bytes.At(at, 8);
  if (header == nullptr) return false;
  const std::uint32_t size = Read32(header, true);
  box.Type = Read32(header + 4, true);
  box.Body = at + 8;
  std::uint64_t length = size;
  if (size == 1) {
    if (limit - at < 16) return false;
    const std::uint8_t* large = bytes.At(at + 8, 8);
    if (large == nullptr) return false;
    length = Read64BigEndian(large);
    box.Body = at + 16;
  } else if (size == 0) {
    box.End = limit;
    return true;
  }
  if (length < box.Body - at || length > limit - at) return false;
  box.End = at + length;
  return true;
}

// The first box of type `type` among the boxes from `at` to `end`.
bool FindBox(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t end, std::uint32_t type,
             TBox& found) {
  for (int i = 0; i < kMostBoxes; ++i) {
    if (!ReadBox(bytes, at, end, found)) return false;
    if (found.Type == type) return true;
    if (found.End == end) return false;
    at = found.End;
  }
  return false;
}

// Reads big-endian numbers of 0, 2, 4 or 8 bytes one after the other.
class TFields {
 public:
  TFields(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t end)
      : bytes_(bytes), at_(at), end_(end) {}
  bool Read(unsigned size, std::uint64_t& value) {
    value = 0;
    if (size == 0) return true;
    if (at_ > end_ || end_ - at_ < size) return false;
    const std::uint8_t* p = bytes_.At(at_, size);
    if (p == nullptr) return false;
    at_ += size;
    value = size == 2 ? Read16(p, true) : size == 4 ? Read32(p, true) : Read64BigEndian(p);
    return true;
  }
  bool Skip(std::uint64_t size) {
    if (at_ > end_ || end_ - at_ < size) return false;
    at_ += size;
    return true;
  }
  std::uint64_t At() const { return at_; }

 private:
  TBoundedBytes& bytes_;
  std::uint64_t at_;
  std::uint64_t end_;
};

// The ID of the first item of type "Exif" that the item information box lists.
bool FindExifItem(TBoundedBytes& bytes, const TBox& iinf, std::uint32_t& id) {
  TFields fields(bytes, iinf.Body, iinf.End);
  std::uint64_t versionAndFlags = 0, entries = 0;
  if (!fields.Read(4, versionAndFlags)) return false;
  if (!fields.Read(versionAndFlags >> 24 == 0 ? 2 : 4, entries)) return false;
  std::uint64_t at = fields.At();
  TBox infe;
  for (std::uint64_t i = 0; i < entries && i < kMostItems; ++i) {
    if (!ReadBox(bytes, at, iinf.End, infe)) return false;
    at = infe.End;
    if (infe.Type != FourCc("infe")) continue;
    TFields entry(bytes, infe.Body, infe.End);
    std::uint64_t infeVersion = 0, itemId = 0, protection = 0, itemType = 0;
    if (!entry.Read(4, infeVersion)) continue;
    infeVersion >>= 24;
    if (infeVersion < 2) continue;  // versions 0 and 1 name no item type
    if (!entry.Read(infeVersion == 2 ? 2 : 4, itemId) || !entry.Read(2, protection) ||
        !entry.Read(4, itemType)) {
      continue;
    }
    if (itemType == FourCc("Exif")) {
      id = static_cast<std::uint32_t>(itemId);
      return true;
    }
  }
  return false;
}

// Where the item's data starts and ends in the file, by its first extent in the item location
// box: counted from the file's start, or from the item data box's content.
bool LocateItem(TBoundedBytes& bytes, const TBox& iloc, const TBox* idat, std::uint32_t id,
                std::uint64_t& start, std::uint64_t& end) {
  TFields fields(bytes, iloc.Body, iloc.End);
  std::uint64_t versionAndFlags = 0, sizes = 0, items = 0;
  if (!fields.Read(4, versionAndFlags) || !fields.Read(2, sizes)) return false;
  const unsigned version = static_cast<unsigned>(versionAndFlags >> 24);
  if (version > 2) return false;
  const unsigned offsetSize = (sizes >> 12) & 15, lengthSize = (sizes >> 8) & 15;
  const unsigned baseOffsetSize = (sizes >> 4) & 15;
  const unsigned indexSize = version == 0 ? 0 : sizes & 15;
  for (const unsigned size : {offsetSize, lengthSize, baseOffsetSize, indexSize}) {
    if (size != 0 && size != 4 && size != 8) return false;
  }
  if (!fields.Read(version < 2 ? 2 : 4, items)) return false;
  for (std::uint64_t i = 0; i < items && i < kMostItems; ++i) {
    std::uint64_t itemId = 0, method = 0, reference = 0, base = 0, extents = 0;
    if (!fields.Read(version < 2 ? 2 : 4, itemId)) return false;
    if (version != 0 && !fields.Read(2, method)) return false;
    if (!fields.Read(2, reference) || !fields.Read(baseOffsetSize, base) ||
        !fields.Read(2, extents)) {
      return false;
    }
    const std::uint64_t extentSize = indexSize + offsetSize + lengthSize;
    if (itemId != id) {
      if (!fields.Skip(extents * extentSize)) return false;
      continue;
    }
    std::uint64_t index = 0, offset = 0, length = 0;
    if (extents == 0 || !fields.Read(indexSize, index) || !fields.Read(offsetSize, offset) ||
        !fields.Read(lengthSize, length)) {
      return false;
    }
    method &= 15;
    std::uint64_t origin = 0;
    if (method == 1) {
      if (idat == nullptr) return false;
      origin = idat->Body;
    } else if (method != 0 || reference != 0) {
      return false;  // in another file, or made of other items
    }
    if (base > kNoEnd - origin || offset > kNoEnd - origin - base) return false;
    start = origin + base + offset;
    end = length == 0 || length > kNoEnd - start ? kNoEnd : start + length;
    if (method == 1 && end > idat->End) return false;
    return true;
  }
  return false;
}

std::optional<TTakenTime> ReadHeifTaken(TBoundedBytes& bytes, const TBox& meta) {
  // The meta box is a full box: its version and flags come before its boxes.
  const std::uint64_t first = meta.Body + 4;
  TBox iinf, iloc, idat;
  std::uint32_t id = 0;
  if (!FindBox(bytes, first, meta.End, FourCc("iinf"), iinf) || !FindExifItem(bytes, iinf, id))
    return std::nullopt;
  if (!FindBox(bytes, first, meta.End, FourCc("iloc"), iloc)) return std::nullopt;
  const bool hasIdat = FindBox(bytes, first, meta.End, FourCc("idat"), idat);
  std::uint64_t start = 0, end = 0;
  if (!LocateItem(bytes, iloc, hasIdat ? &idat : nullptr, id, start, end)) return std::nullopt;
  // The item: how far its TIFF header lies after the 4 bytes that say so ("Exif\0\0" between).
  TFields item(bytes, start, end);
  std::uint64_t headerOffset = 0;
  if (!item.Read(4, headerOffset) || !item.Skip(headerOffset)) return std::nullopt;
  return ReadExifTaken(bytes, item.At(), end);
}

std::optional<TTakenTime> ReadMovieTaken(TBoundedBytes& bytes, const TBox& moov) {
  TBox mvhd;
  if (!FindBox(bytes, moov.Body, moov.End, FourCc("mvhd"), mvhd)) return std::nullopt;
  TFields fields(bytes, mvhd.Body, mvhd.End);
  std::uint64_t versionAndFlags = 0, created = 0;
  if (!fields.Read(4, versionAndFlags) || !fields.Read(versionAndFlags >> 24 == 1 ? 8 : 4, created))
    return std::nullopt;
  if (created == 0 || created >= kSecondsTo10000) return std::nullopt;
  TTakenTime taken;
  taken.ClockMicros =
      (static_cast<std::int64_t>(created) - static_cast<std::int64_t>(kSecondsTo1970)) * 1000000;
  taken.Utc = true;
  return taken;
}

}  // namespace

bool IsIsoMediaStart(const std::uint8_t* first8) {
  const std::uint32_t type = Read32(first8 + 4, true);
  for (const std::uint32_t start : {FourCc("ftyp"), FourCc("moov"), FourCc("mdat"), FourCc("wide"),
                                    FourCc("free"), FourCc("skip"), FourCc("pnot")}) {
    if (type == start) return true;
  }
  return false;
}

std::optional<TTakenTime> ReadIsoTaken(TBoundedBytes& bytes) {
  std::uint64_t at = 0;
  TBox box;
  for (int i = 0; i < kMostBoxes; ++i) {
    if (!ReadBox(bytes, at, kNoEnd, box)) return std::nullopt;
    if (box.Type == FourCc("meta")) {
      if (auto taken = ReadHeifTaken(bytes, box)) return taken;
    } else if (box.Type == FourCc("moov")) {
      return ReadMovieTaken(bytes, box);
    }
    if (box.End == kNoEnd) return std::nullopt;
    at = box.End;
  }
  return std::nullopt;
}

}  // namespace sequora
