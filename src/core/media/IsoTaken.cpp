// IsoTaken: the boxes of an ISO base media file, walked by their headers (each box is skipped by
// its size, so a video's media data is never read), down to the Exif item or the movie header.
#include "core/media/IsoTaken.h"

#include <limits>
#include <optional>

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

// The box whose header is at `at`, which must end by `limit`; none when its header cannot be
// read or it does not fit.
std::optional<TBox> ReadBox(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t limit) {
  if (at > limit || limit - at < 8) return std::nullopt;
  const std::uint8_t* header = bytes.At(at, 8);
  if (header == nullptr) return std::nullopt;
  const std::uint32_t size = Read32(header, true);
  TBox box;
  box.Type = Read32(header + 4, true);
  box.Body = at + 8;
  std::uint64_t length = size;
  if (size == 1) {
    if (limit - at < 16) return std::nullopt;
    const std::uint8_t* large = bytes.At(at + 8, 8);
    if (large == nullptr) return std::nullopt;
    length = Read64BigEndian(large);
    box.Body = at + 16;
  } else if (size == 0) {
    box.End = limit;
    return box;
  }
  if (length < box.Body - at || length > limit - at) return std::nullopt;
  box.End = at + length;
  return box;
}

// The first box of type `type` among the boxes from `at` to `end`.
std::optional<TBox> FindBox(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t end,
                            std::uint32_t type) {
  for (int i = 0; i < kMostBoxes; ++i) {
    const std::optional<TBox> found = ReadBox(bytes, at, end);
    if (!found) return std::nullopt;
    if (found->Type == type) return found;
    if (found->End == end) return std::nullopt;
    at = found->End;
  }
  return std::nullopt;
}

// Reads big-endian numbers of 0, 2, 4 or 8 bytes one after the other.
class TFields {
 public:
  TFields(TBoundedBytes& bytes, std::uint64_t at, std::uint64_t end)
      : bytes_(bytes), at_(at), end_(end) {}
  // The next number (0 for a size of 0, which reads nothing); none past the end.
  std::optional<std::uint64_t> Read(unsigned size) {
    if (size == 0) return 0;
    if (at_ > end_ || end_ - at_ < size) return std::nullopt;
    const std::uint8_t* p = bytes_.At(at_, size);
    if (p == nullptr) return std::nullopt;
    at_ += size;
    return size == 2 ? Read16(p, true) : size == 4 ? Read32(p, true) : Read64BigEndian(p);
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
std::optional<std::uint32_t> FindExifItem(TBoundedBytes& bytes, const TBox& iinf) {
  TFields fields(bytes, iinf.Body, iinf.End);
  const auto versionAndFlags = fields.Read(4);
  if (!versionAndFlags) return std::nullopt;
  const auto entries = fields.Read(*versionAndFlags >> 24 == 0 ? 2 : 4);
  if (!entries) return std::nullopt;
  std::uint64_t at = fields.At();
  for (std::uint64_t i = 0; i < *entries && i < kMostItems; ++i) {
    const std::optional<TBox> infe = ReadBox(bytes, at, iinf.End);
    if (!infe) return std::nullopt;
    at = infe->End;
    if (infe->Type != FourCc("infe")) continue;
    TFields entry(bytes, infe->Body, infe->End);
    const auto infeVersion = entry.Read(4);
    if (!infeVersion) continue;
    const std::uint64_t version = *infeVersion >> 24;
    if (version < 2) continue;  // versions 0 and 1 name no item type
    const auto itemId = entry.Read(version == 2 ? 2 : 4);
    const auto protection = itemId ? entry.Read(2) : std::nullopt;
    const auto itemType = protection ? entry.Read(4) : std::nullopt;
    if (itemType == FourCc("Exif")) return static_cast<std::uint32_t>(*itemId);
  }
  return std::nullopt;
}

// Where an item's data starts and ends in the file.
struct TItemPlace {
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
};

// The item's place by its first extent in the item location box: counted from the file's start,
// or from the item data box's content.
std::optional<TItemPlace> LocateItem(TBoundedBytes& bytes, const TBox& iloc, const TBox* idat,
                                     std::uint32_t id) {
  TFields fields(bytes, iloc.Body, iloc.End);
  const auto versionAndFlags = fields.Read(4);
  const auto sizes = versionAndFlags ? fields.Read(2) : std::nullopt;
  if (!sizes) return std::nullopt;
  const unsigned version = static_cast<unsigned>(*versionAndFlags >> 24);
  if (version > 2) return std::nullopt;
  const unsigned offsetSize = (*sizes >> 12) & 15, lengthSize = (*sizes >> 8) & 15;
  const unsigned baseOffsetSize = (*sizes >> 4) & 15;
  const unsigned indexSize = version == 0 ? 0 : *sizes & 15;
  for (const unsigned size : {offsetSize, lengthSize, baseOffsetSize, indexSize}) {
    if (size != 0 && size != 4 && size != 8) return std::nullopt;
  }
  const auto items = fields.Read(version < 2 ? 2 : 4);
  if (!items) return std::nullopt;
  for (std::uint64_t i = 0; i < *items && i < kMostItems; ++i) {
    const auto itemId = fields.Read(version < 2 ? 2 : 4);
    if (!itemId) return std::nullopt;
    std::uint64_t method = 0;
    if (version != 0) {
      const auto read = fields.Read(2);
      if (!read) return std::nullopt;
      method = *read;
    }
    const auto reference = fields.Read(2);
    const auto base = reference ? fields.Read(baseOffsetSize) : std::nullopt;
    const auto extents = base ? fields.Read(2) : std::nullopt;
    if (!extents) return std::nullopt;
    const std::uint64_t extentSize = indexSize + offsetSize + lengthSize;
    if (*itemId != id) {
      if (!fields.Skip(*extents * extentSize)) return std::nullopt;
      continue;
    }
    if (*extents == 0) return std::nullopt;
    const auto index = fields.Read(indexSize);
    const auto offset = index ? fields.Read(offsetSize) : std::nullopt;
    const auto length = offset ? fields.Read(lengthSize) : std::nullopt;
    if (!length) return std::nullopt;
    method &= 15;
    std::uint64_t origin = 0;
    if (method == 1) {
      if (idat == nullptr) return std::nullopt;
      origin = idat->Body;
    } else if (method != 0 || *reference != 0) {
      return std::nullopt;  // in another file, or made of other items
    }
    if (*base > kNoEnd - origin || *offset > kNoEnd - origin - *base) return std::nullopt;
    TItemPlace place;
    place.Start = origin + *base + *offset;
    place.End = *length == 0 || *length > kNoEnd - place.Start ? kNoEnd : place.Start + *length;
    if (method == 1 && place.End > idat->End) return std::nullopt;
    return place;
  }
  return std::nullopt;
}

std::optional<TTakenTime> ReadHeifTaken(TBoundedBytes& bytes, const TBox& meta) {
  // The meta box is a full box: its version and flags come before its boxes.
  const std::uint64_t first = meta.Body + 4;
  const std::optional<TBox> iinf = FindBox(bytes, first, meta.End, FourCc("iinf"));
  const std::optional<std::uint32_t> id = iinf ? FindExifItem(bytes, *iinf) : std::nullopt;
  if (!id) return std::nullopt;
  const std::optional<TBox> iloc = FindBox(bytes, first, meta.End, FourCc("iloc"));
  if (!iloc) return std::nullopt;
  const std::optional<TBox> idat = FindBox(bytes, first, meta.End, FourCc("idat"));
  const std::optional<TItemPlace> place = LocateItem(bytes, *iloc, idat ? &*idat : nullptr, *id);
  if (!place) return std::nullopt;
  // The item: how far its TIFF header lies after the 4 bytes that say so ("Exif\0\0" between).
  TFields item(bytes, place->Start, place->End);
  const auto headerOffset = item.Read(4);
  if (!headerOffset || !item.Skip(*headerOffset)) return std::nullopt;
  return ReadExifTaken(bytes, item.At(), place->End);
}

std::optional<TTakenTime> ReadMovieTaken(TBoundedBytes& bytes, const TBox& moov) {
  const std::optional<TBox> mvhd = FindBox(bytes, moov.Body, moov.End, FourCc("mvhd"));
  if (!mvhd) return std::nullopt;
  TFields fields(bytes, mvhd->Body, mvhd->End);
  const auto versionAndFlags = fields.Read(4);
  const auto created =
      versionAndFlags ? fields.Read(*versionAndFlags >> 24 == 1 ? 8 : 4) : std::nullopt;
  if (!created || *created == 0 || *created >= kSecondsTo10000) return std::nullopt;
  TTakenTime taken;
  taken.ClockMicros =
      (static_cast<std::int64_t>(*created) - static_cast<std::int64_t>(kSecondsTo1970)) * 1000000;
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
  for (int i = 0; i < kMostBoxes; ++i) {
    const std::optional<TBox> box = ReadBox(bytes, at, kNoEnd);
    if (!box) return std::nullopt;
    if (box->Type == FourCc("meta")) {
      if (auto taken = ReadHeifTaken(bytes, *box)) return taken;
    } else if (box->Type == FourCc("moov")) {
      return ReadMovieTaken(bytes, *box);
    }
    if (box->End == kNoEnd) return std::nullopt;
    at = box->End;
  }
  return std::nullopt;
}

}  // namespace sequora
