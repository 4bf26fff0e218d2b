// FileFacts: what the file system tells about one path, read without blocking or changing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/LocalTime.h"

namespace sequora::platform {

// Attribute bits as Windows reports them; the POSIX backend maps its facts onto the same bits.
inline constexpr std::int32_t kAttrReadOnly = 0x01;
inline constexpr std::int32_t kAttrHidden = 0x02;
inline constexpr std::int32_t kAttrSystem = 0x04;
inline constexpr std::int32_t kAttrVolume = 0x08;
inline constexpr std::int32_t kAttrDirectory = 0x10;
inline constexpr std::int32_t kAttrArchive = 0x20;

struct TFileFacts {
  std::int32_t Attributes = -1;    // Windows attribute bits; -1 when they cannot be read
  std::int64_t Size = 0;           // length in bytes of a file; 0 for a folder
  std::optional<TLocalTime> Time;  // last-write time, local, to the second; none for a folder
  bool ReadError = false;          // a file that cannot be opened for reading or sized
};

// The path is used as given: full, relative (to the working folder) or drive-relative. On POSIX
// a link is described by its target, and a dangling link as a file that cannot be read.
TFileFacts ReadFileFacts(const std::string& path);

}  // namespace sequora::platform
