// Glyphs: the OK and Cancel buttons' small pictures, drawn by our own code.
#include "app/Glyphs.h"

#include <commctrl.h>

namespace sequora {

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

// One glyph of size x size pixels in `color` on the transparent colour.
TBitmapHandle DrawGlyph(TGlyph glyph, int size, COLORREF color) {
  const TWindowDcHandle screen = GetWindowDc(nullptr);
  TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get().Dc, size, size));
  const TMemoryDcHandle dc(CreateCompatibleDC(screen.Get().Dc));
  const TSelection selectedBitmap = SelectInto(dc.Get(), bitmap.Get());
  const TBrushHandle background(CreateSolidBrush(kTransparent));
  RECT all{0, 0, size, size};
  FillRect(dc.Get(), &all, background.Get());

  const TPenHandle pen(CreatePen(PS_SOLID, size >= 20 ? 3 : 2, color));
  const TSelection selectedPen = SelectInto(dc.Get(), pen.Get());
  auto at = [size](int sixteenths) { return sixteenths * size / 16; };
  if (glyph == TGlyph::Check) {
    POINT mark[] = {{at(3), at(8)}, {at(6), at(11)}, {at(13), at(4)}};
    Polyline(dc.Get(), mark, 3);
  } else {
    MoveToEx(dc.Get(), at(4), at(4), nullptr);
    LineTo(dc.Get(), at(12), at(12));
    MoveToEx(dc.Get(), at(12), at(4), nullptr);
    LineTo(dc.Get(), at(4), at(12));
  }
  return bitmap;
}

}  // namespace

TImageListHandle CreateButtonGlyphs(TGlyph glyph, const ui::TScaler& scale) {
  int size = scale(16);
  TImageListHandle list(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 6, 0));
  if (!list) return list;
  COLORREF color = glyph == TGlyph::Check ? RGB(0, 128, 0) : RGB(192, 0, 0);
  // Normal, hot, pressed, disabled, defaulted, stylus-hot. Each from a fresh bitmap: adding
  // with a mask blackens the source's transparent pixels.
  for (int state = 0; state < 6; ++state) {
    const TBitmapHandle image =
        DrawGlyph(glyph, size, state == 3 ? GetSysColor(COLOR_GRAYTEXT) : color);
    ImageList_AddMasked(list.Get(), image.Get(), kTransparent);
  }
  return list;
}

}  // namespace sequora
