// GrowingArray: an array of plain values that grows by realloc. A large block grows by moving
// its pages to a larger place instead of copying them into fresh ones, so a list read a row at
// a time is not copied again and again, and only the pages its values fill are touched.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace sequora {

template <class T>
class TGrowingArray {
 public:
  TGrowingArray() = default;
  ~TGrowingArray() { std::free(data_); }
  TGrowingArray(const TGrowingArray&) = delete;
  TGrowingArray& operator=(const TGrowingArray&) = delete;
  TGrowingArray(TGrowingArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TGrowingArray& operator=(TGrowingArray&& other) noexcept {
    TGrowingArray moved(std::move(other));
    std::swap(data_, moved.data_);
    std::swap(size_, moved.size_);
    std::swap(capacity_, moved.capacity_);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // `value` may live in the block that moves
      Reserve(capacity_ < 16 ? 16 : capacity_ * 2);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  // Shrinks, or grows with default values.
  void resize(std::size_t size) {
    if (size > capacity_) Reserve(size);
    for (std::size_t i = size_; i < size; ++i) new (data_ + i) T();
    size_ = size;
  }
  void Reserve(std::size_t capacity) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "realloc moves the values as bytes");
    if (capacity <= capacity_) return;
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sequora
