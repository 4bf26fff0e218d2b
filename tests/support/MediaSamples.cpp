// MediaSamples: the samples' lookup by name and the date text found and replaced in a copy.
#include "MediaSamples.h"

#include <gtest/gtest.h>

#include <regex>

namespace sequora::test {

std::string MediaSample(std::string_view name) {
  for (const TMediaSample& sample : MediaSamples()) {
    if (sample.Name == name) return std::string(sample.Bytes);
  }
  ADD_FAILURE() << "no media sample " << name;
  return {};
}

std::string MediaSampleTakenAt(std::string_view name, std::string_view date) {
  std::string bytes = MediaSample(name);
  static const std::regex kDate("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  std::smatch found;
  if (date.size() != 19 || !std::regex_search(bytes, found, kDate)) {
    ADD_FAILURE() << "no date text to replace in " << name;
    return bytes;
  }
  bytes.replace(static_cast<std::size_t>(found.position(0)), 19, date);
  return bytes;
}

}  // namespace sequora::test
