// Handle: move-only owners of OS handles, each with its close function in its type.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <unknwn.h>

#include <utility>

namespace sequora::ui {

// Owns one handle of kind Traits::Type and closes it with Traits::Close.
template <typename Traits>
class TUniqueHandle {
 public:
  using Type = typename Traits::Type;

  TUniqueHandle() = default;
  explicit TUniqueHandle(Type handle) : handle_(handle) {}
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~TUniqueHandle() { Reset(); }

  Type Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Type{}; }
  Type Release() { return std::exchange(handle_, Type{}); }
  void Reset(Type handle = Type{}) {
    Type old = std::exchange(handle_, handle);
    if (old != Type{}) Traits::Close(old);
  }

 private:
  Type handle_{};
};

struct TWindowTraits {
  using Type = HWND;
  static void Close(HWND h) { DestroyWindow(h); }
};
struct TGdiTraits {
  using Type = HGDIOBJ;
  static void Close(HGDIOBJ h) { DeleteObject(h); }
};
struct TFontTraits {
  using Type = HFONT;
  static void Close(HFONT h) { DeleteObject(h); }
};
struct TBitmapTraits {
  using Type = HBITMAP;
  static void Close(HBITMAP h) { DeleteObject(h); }
};
struct TBrushTraits {
  using Type = HBRUSH;
  static void Close(HBRUSH h) { DeleteObject(h); }
};
struct TMenuTraits {
  using Type = HMENU;
  static void Close(HMENU h) { DestroyMenu(h); }
};
struct TImageListTraits {
  using Type = HIMAGELIST;
  static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};
struct TGlobalTraits {
  using Type = HGLOBAL;
  static void Close(HGLOBAL h) { GlobalFree(h); }
};
struct TLocalTraits {
  using Type = HLOCAL;
  static void Close(HLOCAL h) { LocalFree(h); }
};
struct TMemoryDcTraits {
  using Type = HDC;
  static void Close(HDC h) { DeleteDC(h); }
};

using TWindowHandle = TUniqueHandle<TWindowTraits>;
using TFontHandle = TUniqueHandle<TFontTraits>;
using TBitmapHandle = TUniqueHandle<TBitmapTraits>;
using TBrushHandle = TUniqueHandle<TBrushTraits>;
using TMenuHandle = TUniqueHandle<TMenuTraits>;
using TImageListHandle = TUniqueHandle<TImageListTraits>;
using TGlobalHandle = TUniqueHandle<TGlobalTraits>;
using TLocalHandle = TUniqueHandle<TLocalTraits>;
using TMemoryDcHandle = TUniqueHandle<TMemoryDcTraits>;

// Holds one reference to a COM object and releases it.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  TComPtr(TComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  TComPtr& operator=(TComPtr&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }
  ~TComPtr() { Reset(); }

  // Takes over a reference the caller already owns.
  static TComPtr Attach(T* ptr) {
    TComPtr result;
    result.ptr_ = ptr;
    return result;
  }

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For out-parameters of creating calls; whatever was held is released first.
  T** Put() {
    Reset();
    return &ptr_;
  }
  void Reset(T* ptr = nullptr) {
    T* old = std::exchange(ptr_, ptr);
    if (old) old->Release();
  }

 private:
  T* ptr_ = nullptr;
};

// A window's device context from GetDC, released with ReleaseDC.
class TWindowDc {
 public:
  explicit TWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// OleInitialize for the lifetime of the object, OleUninitialize at its end when it succeeded.
class TOleSession {
 public:
  TOleSession();
  ~TOleSession();
  TOleSession(const TOleSession&) = delete;
  TOleSession& operator=(const TOleSession&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace sequora::ui
