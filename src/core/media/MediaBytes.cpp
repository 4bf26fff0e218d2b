// MediaBytes: one window of the file at a time, read again only where a request leaves it.
#include "core/media/MediaBytes.h"

#include <algorithm>
#include <cstring>

namespace sequora {

// Requests wholly inside the last window read are answered from it; any other spends one of a
// limited number of windows on a read starting at its offset.
std::size_t TMemorySource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(size, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, count);
  return count;
}

const std::uint8_t* TBoundedBytes::At(std::uint64_t offset, std::size_t size) {
  if (size == 0 || size > window_.size()) return nullptr;
  // Subtracting, not adding, keeps an offset near the 64-bit limit from wrapping the test.
  if (offset >= at_ && offset - at_ <= filled_ && size <= filled_ - (offset - at_))
    return window_.data() + (offset - at_);
  if (windows_ == kTakenWindows) return nullptr;
  const std::size_t want =
      windows_ == 0 && size <= kTakenFirstWindow ? kTakenFirstWindow : window_.size();
  ++windows_;
  at_ = offset;
  filled_ = source_.ReadAt(offset, window_.data(), want);
  // A count above what was asked is taken as a failed read, so filled_ stays within the buffer.
  if (filled_ > want) filled_ = 0;
  return size <= filled_ ? window_.data() : nullptr;
}

}  // namespace sequora
