// ExifTaken: when a photo was taken, from a TIFF structure: a TIFF or TIFF-based raw file (DNG,
// CR2, NEF, ARW, ORF, RW2, PEF), or the Exif block of a JPEG, PNG or HEIF file.
#pragma once

#include <cstdint>
#include <optional>

#include "core/media/MediaBytes.h"
#include "core/media/TakenClock.h"

namespace sequora {

// Whether 4 bytes open a TIFF structure: "II" or "MM", then the magic number of TIFF (42) or
// of a raw format built on it (Olympus "RO" and "RS", Panasonic 0x55).
bool IsTiffHeader(const std::uint8_t* bytes);

// DateTimeOriginal with SubSecTimeOriginal and OffsetTimeOriginal, from the Exif directory (or,
// as TIFF/EP and DNG allow, from the first directory) of the TIFF structure that lies in the
// file from `base` to `end`, its offsets counted from `base`. None when it has no such date or
// cannot be read.
std::optional<TTakenTime> ReadExifTaken(TBoundedBytes& bytes, std::uint64_t base,
                                        std::uint64_t end);

}  // namespace sequora
