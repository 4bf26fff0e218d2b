// TakenTime: when a photo or video was taken, as its own file tells it: EXIF DateTimeOriginal
// (with SubSecTimeOriginal and OffsetTimeOriginal) in JPEG, TIFF, the TIFF-based raw formats,
// HEIF/AVIF and PNG, and the creation time of an MP4 or QuickTime video. The format is told by
// the file's first bytes, never by its name.
//
// The reader is our own: of the libraries that read EXIF, one reads JPEG alone and the other is
// a large C++ library with dependencies of its own, whose Debian build reads no HEIF boxes and
// no movie header, and neither is packaged for the static Windows build; the few structures
// needed here (JPEG segments, PNG chunks, TIFF directories, ISO boxes) take a few hundred lines.
#pragma once

#include <optional>

#include "core/media/MediaBytes.h"
#include "core/media/TakenClock.h"

namespace sequora {

// Reads at most the bound of MediaBytes.h of `source`; none when the file is of no such format,
// tells no date, or is damaged where the date would be.
std::optional<TTakenTime> ReadTakenTime(TByteSource& source);

}  // namespace sequora
