// UniqueHandle: the one move-only owner of a system handle, its close function part of its type.
#pragma once

#include <type_traits>
#include <utility>

namespace sequora {

// Owns one handle of kind Traits::Type. Traits::Invalid() is the value that owns nothing and
// Traits::Close(h) gives a valid handle back to the system. A kind whose API reports failure by
// more than one value (CreateFileW's INVALID_HANDLE_VALUE beside null) normalises it in
// Traits::Adopt, which every constructor and Reset pass through; a kind that is a small record
// rather than a number says what is valid in Traits::Valid.
template <typename Traits>
class TUniqueHandle {
 public:
  using Type = typename Traits::Type;

  TUniqueHandle() = default;
  explicit TUniqueHandle(Type handle) : handle_(Adopt(handle)) {}
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~TUniqueHandle() { Reset(); }

  const Type& Get() const { return handle_; }
  explicit operator bool() const { return Valid(handle_); }
  // For pointer kinds (COM interfaces): the object's members.
  Type operator->() const requires std::is_pointer_v<Type> { return handle_; }
  // Gives the handle up without closing it.
  Type Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset(Type handle = Traits::Invalid()) {
    Type old = std::exchange(handle_, Adopt(handle));
    if (Valid(old)) Traits::Close(old);
  }
  // For the out-parameter of a call that makes a handle; whatever was held is closed first.
  Type* Put() {
    Reset();
    return &handle_;
  }

 private:
  static bool Valid(const Type& handle) {
    if constexpr (requires { Traits::Valid(handle); }) {
      return Traits::Valid(handle);
    } else {
      return handle != Traits::Invalid();
    }
  }
  static Type Adopt(Type handle) {
    if constexpr (requires { Traits::Adopt(handle); }) {
      return Traits::Adopt(handle);
    } else {
      return handle;
    }
  }

  Type handle_ = Traits::Invalid();
};

}  // namespace sequora
