// TakenTime: the file's kind by its first bytes, then the walk of its segments, chunks,
// directories or boxes to the date.
#include "core/media/TakenTime.h"

#include <cstring>
#include <limits>

#include "core/media/ExifTaken.h"
#include "core/media/IsoTaken.h"

namespace sequora {
namespace {

constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();
// JPEG files carry a few APPn segments before the image; PNG files a few chunks before it and
// one for each block of image data.
constexpr int kMostSegments = 256;
constexpr int kMostChunks = 1024;

// The APP1 segment that holds "Exif\0" and a TIFF structure; the walk ends at the image data.
std::optional<TTakenTime> ReadJpegTaken(TBoundedBytes& bytes) {
  std::uint64_t at = 2;
  for (int i = 0; i < kMostSegments; ++i) {
    const std::uint8_t* marker = bytes.At(at, 4);
    if (marker == nullptr || marker[0] != 0xFF) return std::nullopt;
    const std::uint8_t code = marker[1];
    if (code == 0xFF) {  // a fill byte before the marker
      at += 1;
      continue;
    }
    if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (code == 0xDA || code == 0xD9) return std::nullopt;  // the image data, or its end
    const std::uint16_t length = Read16(marker + 2, true);
    if (length < 2) return std::nullopt;
    const std::uint64_t end = at + 2 + length;
    if (code == 0xE1 && length >= 2 + 6 + 8) {
      const std::uint8_t* name = bytes.At(at + 4, 6);
      if (name != nullptr && std::memcmp(name, "Exif\0", 5) == 0) {
        if (auto taken = ReadExifTaken(bytes, at + 10, end)) return taken;
      }
    }
    at = end;
  }
  return std::nullopt;
}

// The eXIf chunk, which holds a TIFF structure.
std::optional<TTakenTime> ReadPngTaken(TBoundedBytes& bytes) {
  std::uint64_t at = 8;
  for (int i = 0; i < kMostChunks; ++i) {
    const std::uint8_t* header = bytes.At(at, 8);
    if (header == nullptr) return std::nullopt;
    const std::uint32_t length = Read32(header, true);
    const std::uint32_t type = Read32(header + 4, true);
    if (length > 0x7FFFFFFF) return std::nullopt;  // larger than PNG allows
    if (std::memcmp(header + 4, "eXIf", 4) == 0)
      return ReadExifTaken(bytes, at + 8, at + 8 + length);
    if (type == 0x49454E44) return std::nullopt;  // IEND
    at += 12 + static_cast<std::uint64_t>(length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TTakenTime> ReadTakenTime(TByteSource& source) {
  TBoundedBytes bytes(source);
  const std::uint8_t* start = bytes.At(0, 8);
  if (start == nullptr) return std::nullopt;
  std::uint8_t head[8];
  std::memcpy(head, start, sizeof head);
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ReadJpegTaken(bytes);
  if (std::memcmp(head, kPng, sizeof kPng) == 0) return ReadPngTaken(bytes);
  if (IsTiffHeader(head)) return ReadExifTaken(bytes, 0, kNoEnd);
  if (IsIsoMediaStart(head)) return ReadIsoTaken(bytes);
  return std::nullopt;
}

}  // namespace sequora
