// IsoTaken: when a photo or video kept in an ISO base media file was taken: the Exif item of a
// HEIF or AVIF image, else the creation time in the movie header of an MP4 or QuickTime video.
#pragma once

#include <cstdint>
#include <optional>

#include "core/media/MediaBytes.h"
#include "core/media/TakenClock.h"

namespace sequora {

// Whether the first 8 bytes of a file are the header of an ISO file's first box: "ftyp", or one
// of the boxes an old QuickTime file may start with.
bool IsIsoMediaStart(const std::uint8_t* first8);

// The date of the top-level "meta" box's Exif item (the DateTimeOriginal of its TIFF block),
// else the creation time of the top-level "moov" box's "mvhd" (UTC, as the format defines it;
// 0, which writers leave when they know no time, is none).
std::optional<TTakenTime> ReadIsoTaken(TBoundedBytes& bytes);

}  // namespace sequora
