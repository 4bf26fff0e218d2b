// MediaSamples: the small photos and videos of tests/media, built into the test programs, so
// that each reads them the same way natively and under Wine; and copies of them with another
// date taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sequora::test {

struct TMediaSample {
  std::string_view Name;  // its file name in tests/media
  std::string_view Bytes;
};

// Every sample, by name.
const std::vector<TMediaSample>& MediaSamples();
// The bytes of the sample named `name`; fails the current test (and gives none) when there is
// no such sample.
std::string MediaSample(std::string_view name);
// The sample's bytes with its EXIF date text ("YYYY:MM:DD HH:MM:SS", 19 characters) made
// `date`: a photo taken at another time. Fails the current test when the sample holds no such
// text.
std::string MediaSampleTakenAt(std::string_view name, std::string_view date);

}  // namespace sequora::test
