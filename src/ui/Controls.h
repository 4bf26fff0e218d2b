// Controls: creating the system's controls as children and reading or writing their texts.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Handle.h"

namespace sequora::ui {

// Design pixels (96 dpi) to the screen's pixels.
struct TScaler {
  int Dpi = 96;
  int operator()(int designPixels) const { return MulDiv(designPixels, Dpi, 96); }
};

// The dpi of the window's screen (GetDpiForWindow where the system has it, else LOGPIXELSY).
int DpiOf(HWND window);

// A font of the given face and height in design pixels (negative: character height), scaled.
TFontHandle CreateUiFont(const wchar_t* face, int designHeight, const TScaler& scale,
                         int weight = FW_NORMAL);

// A child control of a system class. Child windows belong to their parent and go with it, so
// the caller keeps the plain handle.
HWND CreateChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                 HWND parent, int id, const RECT& place, HFONT font);

std::string GetText(HWND window);
// Sets the text only when it differs: the system raises a change even for the same text.
void SetText(HWND window, const std::string& text);
// Sets the text unconditionally (a change notification follows as the system sends it).
void ForceText(HWND window, const std::string& text);

// A rectangle from left, top, width and height.
inline RECT Place(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

}  // namespace sequora::ui
