// NewNames: every row's new name, composed once for a plan or a run, back to back in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "components/kcTypes.h"

namespace sequora {

// A list's rows and names are counted in 32 bits (less than 4 GiB of names, fewer than 4 billion
// rows): an add, or a composing of names, that would need more stops there.
class TListFull : public Exception {
 public:
  using Exception::Exception;
};

class TNewNames {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }

  // Building: append a name's bytes to Text(), then close it with EndName.
  std::string& Text() { return text_; }
  void EndName() {
    // Offsets of 32 bits, as the list's own: a list holds less than 4 GiB of names.
    if (text_.size() > std::numeric_limits<std::uint32_t>::max())
      throw TListFull("the new names are too long for one list");
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  void Reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    text_.reserve(bytes);
  }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace sequora
