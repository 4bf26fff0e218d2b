// Fuzz target: a photo or video of any bytes tells a date or none, never a crash, a hang or a
// read outside its bytes; the reader reads no more windows than its bound, and what it tells is
// a date it can write.
#include <cstdlib>
#include <string_view>

#include "core/media/TakenTime.h"

namespace {

// The bytes, with the windows the reader asks for counted.
class TCountedBytes final : public sequora::TByteSource {
 public:
  explicit TCountedBytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) override {
    ++reads;
    return bytes_.ReadAt(offset, out, size);
  }
  std::size_t reads = 0;

 private:
  sequora::TMemorySource bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace sequora;
  TCountedBytes file(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::optional<TTakenTime> taken = ReadTakenTime(file);
  if (file.reads > kTakenWindows) std::abort();
  if (!taken) return 0;
  if (taken->FractionDigits > 6 || taken->OffsetMinutes <= -24 * 60 ||
      taken->OffsetMinutes >= 24 * 60) {
    std::abort();
  }
  // Years 1 to 9999 are all a date can be (a video's from 1904 on).
  const platform::TLocalTime clock = ClockTimeOf(taken->ClockMicros);
  if (clock.Year < 1 || clock.Year > 9999) std::abort();
  if (FormatTakenTime(*taken).size() < 19) std::abort();
  return 0;
}
