// MediaBytes: a file's bytes as the date-taken reader asks for them, read in windows up to a
// bound that no file can make it pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sequora {

// Where the reader's bytes come from: a file opened for reading, or bytes in memory.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Copies up to `size` bytes from `offset` into `out`; how many it copied (fewer at the end of
  // the file, 0 past it or when the read fails).
  virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) = 0;
};

// Bytes already in memory.
class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) override;

 private:
  std::string_view bytes_;
};

// The bound on what is read of one file. The date lies in the first few KiB of every format
// that keeps its metadata at the front (JPEG's APP1 segment, PNG's chunks before the image, a
// TIFF's first directories, a HEIF file's meta box); where a structure points further on (a
// video's moov box after its media data, a HEIF Exif item behind the image, a raw file's Exif
// directory after its strips) each jump costs one more window. A file is therefore read in
// windows, at most 16 of them: a first of 4 KiB, which holds the date of most photos (a first
// window of 16 KiB cost a plan of 10,000 photos a quarter more time), then 16 KiB each; 244 KiB at
// most, whatever the file's size, and a damaged or hostile file can neither make the reader loop
// nor read more.
inline constexpr std::size_t kTakenFirstWindow = 4 * 1024;
inline constexpr std::size_t kTakenWindow = 16 * 1024;
inline constexpr std::size_t kTakenWindows = 16;
inline constexpr std::size_t kTakenMostBytes =
    kTakenFirstWindow + (kTakenWindows - 1) * kTakenWindow;

class TBoundedBytes {
 public:
  explicit TBoundedBytes(TByteSource& source) : source_(source) {}
  TBoundedBytes(const TBoundedBytes&) = delete;
  TBoundedBytes& operator=(const TBoundedBytes&) = delete;

  // `size` bytes (1 to kTakenWindow) from `offset`, valid until the next call; null when they
  // lie past the end of the file, cannot be read, or a new window would pass the bound.
  const std::uint8_t* At(std::uint64_t offset, std::size_t size);
  // How many windows have been read.
  std::size_t Windows() const { return windows_; }

 private:
  TByteSource& source_;
  std::uint64_t at_ = 0;     // where the window starts in the file
  std::size_t filled_ = 0;   // how many of its bytes were read
  std::size_t windows_ = 0;  // windows read so far
  std::array<std::uint8_t, kTakenWindow> window_;
};

inline std::uint16_t Read16(const std::uint8_t* p, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                   : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

inline std::uint32_t Read32(const std::uint8_t* p, bool bigEndian) {
  const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
  return bigEndian ? b0 << 24 | b1 << 16 | b2 << 8 | b3 : b3 << 24 | b2 << 16 | b1 << 8 | b0;
}

inline std::uint64_t Read64BigEndian(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Read32(p, true)) << 32 | Read32(p + 4, true);
}

}  // namespace sequora
