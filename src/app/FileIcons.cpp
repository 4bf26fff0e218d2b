// FileIcons: the main window's own pictures for its rows, drawn by our own code: a generic
// document and a closed folder.
#include "app/FileIcons.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sequora {

namespace {

// Colours as 0xAARRGGBB, opaque.
constexpr std::uint32_t kPageOutline = 0xFF4A5565;
constexpr std::uint32_t kPage = 0xFFFFFFFF;
constexpr std::uint32_t kFold = 0xFFD6DCE4;
constexpr std::uint32_t kText = 0xFFA9B2BE;
constexpr std::uint32_t kFolderOutline = 0xFFA8730E;
constexpr std::uint32_t kFolderBody = 0xFFF4C44A;
constexpr std::uint32_t kFolderTab = 0xFFE2AE2E;
constexpr std::uint32_t kFolderLight = 0xFFFBE39A;

// A square of pixels, top row first, transparent until drawn on.
class TCanvas {
 public:
  explicit TCanvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size), 0) {}

  // Fills from (left, top) to (right, bottom), both inclusive, clipped to the square.
  void Fill(int left, int top, int right, int bottom, std::uint32_t color) {
    for (int y = std::max(top, 0); y <= std::min(bottom, size_ - 1); ++y) {
      for (int x = std::max(left, 0); x <= std::min(right, size_ - 1); ++x) At(x, y) = color;
    }
  }
  void Set(int x, int y, std::uint32_t color) { Fill(x, y, x, y, color); }
  std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y * size_ + x)]; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  int Size() const { return size_; }

 private:
  int size_;
  std::vector<std::uint32_t> pixels_;
};

// Sixteenths of the picture's size, rounded to whole pixels.
int Part(int size, int sixteenths) { return (size * sixteenths + 8) / 16; }

void DrawDocument(TCanvas& c) {
  const int s = c.Size();
  const int left = Part(s, 3), right = s - 1 - Part(s, 3);
  const int top = s / 16 - 1, bottom = s - 1 - top;
  const int fold = Part(s, 4);
  const int corner = right - fold;
  // The page with its top right corner folded over: the corner above the diagonal stays clear,
  // the flap below it lies on the page.
  c.Fill(left, top, right, bottom, kPage);
  for (int i = 0; i < fold; ++i) {
    c.Fill(corner + i + 1, top + i, right, top + i, 0);
    c.Fill(corner + 1, top + i, corner + i - 1, top + i, kFold);
  }
  c.Fill(left, top, corner, top, kPageOutline);
  c.Fill(left, top, left, bottom, kPageOutline);
  c.Fill(left, bottom, right, bottom, kPageOutline);
  c.Fill(right, top + fold, right, bottom, kPageOutline);
  for (int i = 0; i <= fold; ++i) c.Set(corner + i, top + i, kPageOutline);
  c.Fill(corner, top, corner, top + fold, kPageOutline);
  c.Fill(corner, top + fold, right, top + fold, kPageOutline);
  // Lines of text below the fold.
  const int step = s >= 24 ? 3 : 2;
  for (int y = top + fold + step; y <= bottom - step; y += step) {
    c.Fill(left + 2, y, right - 2, y, kText);
  }
}

void DrawFolder(TCanvas& c) {
  const int s = c.Size();
  const int left = std::max(1, s / 16), right = s - 1 - left;
  const int tabTop = Part(s, 2), bodyTop = Part(s, 4), bottom = s - 1 - Part(s, 2);
  const int tabRight = left + Part(s, 6);
  // The tab behind the body, its right edge falling one pixel a row down to the body.
  for (int y = tabTop; y < bodyTop; ++y) {
    const int end = tabRight + (y - tabTop);
    c.Fill(left, y, end, y, y == tabTop ? kFolderOutline : kFolderTab);
    c.Set(left, y, kFolderOutline);
    c.Set(end, y, kFolderOutline);
  }
  // The body, with a light line along the inside of its top edge.
  c.Fill(left, bodyTop, right, bottom, kFolderBody);
  c.Fill(left + 1, bodyTop + 1, right - 1, bodyTop + 1, kFolderLight);
  c.Fill(left, bodyTop, right, bodyTop, kFolderOutline);
  c.Fill(left, bottom, right, bottom, kFolderOutline);
  c.Fill(left, bodyTop, left, bottom, kFolderOutline);
  c.Fill(right, bodyTop, right, bottom, kFolderOutline);
}

// The picture as a 32-bit bitmap with alpha and as a mask (set bits are transparent).
TBitmapHandle ColorBitmap(const TCanvas& canvas) {
  const int size = canvas.Size();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TBitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap && bits) {
    std::memcpy(bits, canvas.Pixels().data(), canvas.Pixels().size() * sizeof(std::uint32_t));
  }
  return bitmap;
}

TBitmapHandle MaskBitmap(const TCanvas& canvas) {
  const int size = canvas.Size();
  const int stride = (size + 15) / 16 * 2;  // monochrome rows are WORD-aligned
  std::vector<BYTE> bits(static_cast<std::size_t>(stride * size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if ((canvas.Pixels()[static_cast<std::size_t>(y * size + x)] >> 24) == 0)
        bits[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return TBitmapHandle(CreateBitmap(size, size, 1, 1, bits.data()));
}

}  // namespace

TImageListHandle CreateFileIcons(int size) {
  TImageListHandle list(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 4, 0));
  if (!list) return list;
  TCanvas document(size);
  DrawDocument(document);
  TCanvas folder(size);
  DrawFolder(folder);
  for (const TCanvas* picture : {&document, &document, &document, &folder}) {
    const TBitmapHandle color = ColorBitmap(*picture);
    const TBitmapHandle mask = MaskBitmap(*picture);
    ImageList_Add(list.Get(), color.Get(), mask.Get());
  }
  return list;
}

}  // namespace sequora
