// WinHandles: the owners of Windows handles, each an alias of the one handle owner.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/UniqueHandle.h"

namespace sequora {

// A kernel object. Creating calls report failure as null or as INVALID_HANDLE_VALUE (CreateFileW);
// both mean "none".
struct TKernelHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static HANDLE Adopt(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;

// A directory search of FindFirstFileW.
struct TFindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static HANDLE Adopt(HANDLE h) { return h == nullptr ? INVALID_HANDLE_VALUE : h; }
  static void Close(HANDLE h) { FindClose(h); }
};
using TFindHandle = TUniqueHandle<TFindHandleTraits>;

// Handles that are null when they hold nothing, closed by one function.
template <typename T, auto CloseFunction>
struct TNullHandleTraits {
  using Type = T;
  static constexpr T Invalid() { return nullptr; }
  static void Close(T h) { CloseFunction(h); }
};

using TWindowHandle = TUniqueHandle<TNullHandleTraits<HWND, DestroyWindow>>;
using TMenuHandle = TUniqueHandle<TNullHandleTraits<HMENU, DestroyMenu>>;
using TIconHandle = TUniqueHandle<TNullHandleTraits<HICON, DestroyIcon>>;
using TImageListHandle = TUniqueHandle<TNullHandleTraits<HIMAGELIST, ImageList_Destroy>>;
using TLocalHandle = TUniqueHandle<TNullHandleTraits<HLOCAL, LocalFree>>;
using TMemoryDcHandle = TUniqueHandle<TNullHandleTraits<HDC, DeleteDC>>;

// A registry key. The predefined roots (HKEY_CURRENT_USER and its kind, 0x80000000 upwards) are
// the system's: opening an empty subkey name of one hands the root itself back, and closing it
// is not ours to do.
struct TRegKeyTraits {
  using Type = HKEY;
  static constexpr HKEY Invalid() { return nullptr; }
  static bool IsPredefined(HKEY h) {
    const auto value = reinterpret_cast<LONG_PTR>(h);
    return value >= static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)) &&
           value <= static_cast<LONG_PTR>(static_cast<LONG>(0x800000FF));
  }
  static void Close(HKEY h) {
    if (!IsPredefined(h)) RegCloseKey(h);
  }
};
using TRegKeyHandle = TUniqueHandle<TRegKeyTraits>;

// GDI objects, all given back with DeleteObject.
template <typename T>
struct TGdiTraits {
  using Type = T;
  static constexpr T Invalid() { return nullptr; }
  static void Close(T h) { DeleteObject(h); }
};
using TFontHandle = TUniqueHandle<TGdiTraits<HFONT>>;
using TBitmapHandle = TUniqueHandle<TGdiTraits<HBITMAP>>;
using TBrushHandle = TUniqueHandle<TGdiTraits<HBRUSH>>;
using TPenHandle = TUniqueHandle<TGdiTraits<HPEN>>;

// An object selected into a device context; closing selects the previous object back.
struct TSelected {
  HDC Dc = nullptr;
  HGDIOBJ Previous = nullptr;
};
struct TSelectionTraits {
  using Type = TSelected;
  static TSelected Invalid() { return {}; }
  static bool Valid(const TSelected& s) { return s.Dc != nullptr && s.Previous != nullptr; }
  static void Close(const TSelected& s) { SelectObject(s.Dc, s.Previous); }
};
using TSelection = TUniqueHandle<TSelectionTraits>;
inline TSelection SelectInto(HDC dc, HGDIOBJ object) {
  return TSelection(TSelected{dc, SelectObject(dc, object)});
}

// A window's device context from GetDC.
struct TWindowDc {
  HWND Window = nullptr;
  HDC Dc = nullptr;
};
struct TWindowDcTraits {
  using Type = TWindowDc;
  static TWindowDc Invalid() { return {}; }
  static bool Valid(const TWindowDc& d) { return d.Dc != nullptr; }
  static void Close(const TWindowDc& d) { ReleaseDC(d.Window, d.Dc); }
};
using TWindowDcHandle = TUniqueHandle<TWindowDcTraits>;
inline TWindowDcHandle GetWindowDc(HWND window) {
  return TWindowDcHandle(TWindowDc{window, GetDC(window)});
}

// A window's painting between BeginPaint and EndPaint; closing ends it.
struct TPainting {
  HWND Window = nullptr;
  PAINTSTRUCT Paint{};
};
struct TPaintingTraits {
  using Type = TPainting;
  static TPainting Invalid() { return {}; }
  static bool Valid(const TPainting& p) { return p.Paint.hdc != nullptr; }
  static void Close(const TPainting& p) { EndPaint(p.Window, &p.Paint); }
};
using TPaintHandle = TUniqueHandle<TPaintingTraits>;
inline TPaintHandle BeginPainting(HWND window) {
  TPainting painting{window, {}};
  BeginPaint(window, &painting.Paint);
  return TPaintHandle(painting);
}

// A locked moveable global block; closing unlocks it.
struct TLockedGlobal {
  HGLOBAL Global = nullptr;
  void* Data = nullptr;
};
struct TGlobalLockTraits {
  using Type = TLockedGlobal;
  static TLockedGlobal Invalid() { return {}; }
  static bool Valid(const TLockedGlobal& l) { return l.Data != nullptr; }
  static void Close(const TLockedGlobal& l) { GlobalUnlock(l.Global); }
};
using TGlobalLock = TUniqueHandle<TGlobalLockTraits>;
inline TGlobalLock LockGlobal(HGLOBAL global) {
  return TGlobalLock(TLockedGlobal{global, global ? GlobalLock(global) : nullptr});
}

// A storage medium that a data object handed over; closing releases it.
struct TStorageMediumTraits {
  using Type = STGMEDIUM;
  static STGMEDIUM Invalid() { return STGMEDIUM{}; }
  static bool Valid(const STGMEDIUM& m) { return m.tymed != TYMED_NULL; }
  static void Close(STGMEDIUM& m) { ReleaseStgMedium(&m); }
};
using TStorageMedium = TUniqueHandle<TStorageMediumTraits>;

// One reference to a COM object.
template <typename T>
struct TComTraits {
  using Type = T*;
  static constexpr T* Invalid() { return nullptr; }
  static void Close(T* p) { p->Release(); }
};
template <typename T>
using TComPtr = TUniqueHandle<TComTraits<T>>;

}  // namespace sequora
