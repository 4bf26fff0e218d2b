// The shell image list component and the row pictures: the shell's lists taken and never
// destroyed, the main window's own pictures in their place, and a picture for every row.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "WindowTestKit.h"
#include "app/FileIcons.h"
#include "wincomponents/kcShell.h"
#include "core/list/FileItem.h"
#include "ui/Controls.h"

namespace sequora::test {
namespace {

SIZE IconSize(HIMAGELIST list) {
  int width = 0, height = 0;
  ImageList_GetIconSize(list, &width, &height);
  return SIZE{width, height};
}

// An image of a list as drawn on white and on black: where the two differ the picture is
// (partly) transparent.
struct TDrawn {
  std::vector<COLORREF> OnWhite, OnBlack;
};
TDrawn Draw(HIMAGELIST list, int index) {
  const SIZE size = IconSize(list);
  TDrawn drawn;
  for (COLORREF background : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
    const TWindowDcHandle screen = GetWindowDc(nullptr);
    const TMemoryDcHandle dc(CreateCompatibleDC(screen.Get().Dc));
    const TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get().Dc, size.cx, size.cy));
    const TSelection selected = SelectInto(dc.Get(), bitmap.Get());
    const TBrushHandle brush(CreateSolidBrush(background));
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc.Get(), &all, brush.Get());
    ImageList_Draw(list, index, dc.Get(), 0, 0, ILD_NORMAL);
    auto& pixels = background == RGB(0, 0, 0) ? drawn.OnBlack : drawn.OnWhite;
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) pixels.push_back(GetPixel(dc.Get(), x, y));
    }
  }
  return drawn;
}

TEST(ShellImageList, HoldsTheShellsSmallOrLargeList) {
  HIMAGELIST small = GetSystemImageList(false);
  HIMAGELIST large = GetSystemImageList(true);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  const SIZE smallSize = IconSize(small), largeSize = IconSize(large);
  EXPECT_EQ(smallSize.cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(largeSize.cx, GetSystemMetrics(SM_CXICON));

  {
    TkcShellImageList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    EXPECT_FALSE(list.LargeImages());
    EXPECT_TRUE(list.ShareImages());
    EXPECT_EQ(list.Handle(), small);
    EXPECT_EQ(list.Width(), smallSize.cx);

    list.SetLargeImages(false);  // the same value changes nothing
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.Handle(), small);

    list.SetLargeImages(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Handle(), large);
    EXPECT_EQ(list.Width(), largeSize.cx);
    EXPECT_EQ(list.Height(), largeSize.cy);
    list.SetLargeImages(true);
    EXPECT_EQ(changes, 1);

    list.SetLargeImages(false);
    EXPECT_EQ(list.Handle(), small);
    EXPECT_EQ(list.Width(), smallSize.cx);
    EXPECT_EQ(list.Height(), smallSize.cy);
  }
  // Switching and going destroyed neither of the shell's lists.
  EXPECT_EQ(IconSize(small).cx, smallSize.cx);
  EXPECT_EQ(IconSize(large).cx, largeSize.cx);
  EXPECT_GE(ImageList_GetImageCount(small), 0);
}

// Stored images take the shell's place, with their own size, until LargeImages changes.
TEST(ShellImageList, StoredImagesReplaceTheShellsList) {
  TkcShellImageList list;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  TImageListHandle stored = CreateFileIcons(24);
  HIMAGELIST storedHandle = stored.Get();
  list.ReadStoredImages(std::move(stored));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Handle(), storedHandle);
  EXPECT_EQ(list.Width(), 24);
  EXPECT_EQ(list.Count(), 4);
  list.SetLargeImages(true);
  EXPECT_EQ(list.Handle(), GetSystemImageList(true));
  EXPECT_EQ(changes, 2);
}

// Image 0 is a document and image 3 a folder at every size the dpi calls for; 1 and 2 repeat
// the document. Each pixel is either the picture's or the background's: nothing is blurred
// by scaling.
TEST(FileIcons, DocumentAndFolderAtEverySize) {
  for (int size : {16, 20, 24, 32}) {
    SCOPED_TRACE(size);
    TImageListHandle list = CreateFileIcons(size);
    ASSERT_TRUE(list);
    EXPECT_EQ(IconSize(list.Get()).cx, size);
    ASSERT_EQ(ImageList_GetImageCount(list.Get()), 4);
    const TDrawn document = Draw(list.Get(), kImageDocument);
    const TDrawn folder = Draw(list.Get(), kImageFolder);
    EXPECT_EQ(Draw(list.Get(), 1).OnWhite, document.OnWhite);
    EXPECT_EQ(Draw(list.Get(), 2).OnWhite, document.OnWhite);
    EXPECT_NE(folder.OnWhite, document.OnWhite);
    for (const TDrawn* picture : {&document, &folder}) {
      int opaque = 0, clear = 0;
      for (std::size_t i = 0; i < picture->OnWhite.size(); ++i) {
        const COLORREF white = picture->OnWhite[i], black = picture->OnBlack[i];
        if (white == black) {
          ++opaque;
        } else {
          EXPECT_EQ(white, RGB(255, 255, 255)) << "pixel " << i;
          EXPECT_EQ(black, RGB(0, 0, 0)) << "pixel " << i;
          ++clear;
        }
      }
      EXPECT_GT(opaque, size * size / 3);
      EXPECT_GT(clear, 0);
    }
  }
}

// Every row shows the window's own pictures: a file image 0, a folder image 3, whatever the
// file's type; the list borrows the component's list.
TEST_F(MainWindowTest, RowsShowTheDocumentOrTheFolder) {
  std::vector<std::string> paths = MakeFiles({"a.txt", "b.exe", "c.lnk"});
  paths.push_back(temp_->MakeDir("d folder"));
  TMainForm& form = Open(paths);
  HIMAGELIST images = ListView_GetImageList(form.ListView(), LVSIL_SMALL);
  EXPECT_EQ(images, form.kcShellImageList().Handle());
  EXPECT_FALSE(form.kcShellImageList().LargeImages());
  const int size = ui::TScaler{ui::DpiOf(form.Handle())}(16);
  EXPECT_EQ(IconSize(images).cx, size);
  EXPECT_EQ(ImageList_GetImageCount(images), 4);

  ASSERT_EQ(RowCount(form.ListView()), 4);
  std::vector<int> shown;
  for (int row = 0; row < 4; ++row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ListView_GetItem(form.ListView(), &item);
    shown.push_back(item.iImage);
  }
  EXPECT_EQ(shown,
            (std::vector<int>{kImageDocument, kImageDocument, kImageDocument, kImageFolder}));
}

}  // namespace
}  // namespace sequora::test
