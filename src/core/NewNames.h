// NewNames: every row's new name, composed once for a plan or a run, back to back in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sequora {

class TNewNames {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }

  // Building: append a name's bytes to Text(), then close it with EndName.
  std::string& Text() { return text_; }
  void EndName() { ends_.push_back(text_.size()); }
  void Reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    text_.reserve(bytes);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace sequora
