// kcShell: TkcShellImageList, an image list holding the shell's system image list, or the stored
// images of the form that carries it.
#include "wincomponents/kcShell.h"

#include <shellapi.h>

namespace sequora {

HIMAGELIST GetSystemImageList(bool large) {
  // An empty path asks for no file's icon, only for the list itself.
  SHFILEINFOW info{};
  const UINT flags = SHGFI_SYSICONINDEX | (large ? 0u : SHGFI_SMALLICON);
  return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"", 0, &info, sizeof(info), flags));
}

TkcShellImageList::TkcShellImageList() { SetHandle(GetSystemImageList(false), {}); }

void TkcShellImageList::SetLargeImages(bool value) {
  if (value == FLargeImages) return;
  FLargeImages = value;
  SetHandle(GetSystemImageList(value), {});
}

void TkcShellImageList::ReadStoredImages(TImageListHandle images) {
  HIMAGELIST list = images.Get();
  SetHandle(list, std::move(images));
}

int TkcShellImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

void TkcShellImageList::SetHandle(HIMAGELIST list, TImageListHandle owned) {
  if (!list) {
    // The shell gave no list: an empty one of the current icon size stands in for it.
    owned.Reset(ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 0, 4));
    list = owned.Get();
  } else {
    int width = 0, height = 0;
    if (ImageList_GetIconSize(list, &width, &height)) {
      width_ = width;
      height_ = height;
    }
  }
  // The users take the new list before the old one goes (when the old one is ours; the
  // shell's is never destroyed).
  const TImageListHandle old = std::move(owned_);
  handle_ = list;
  owned_ = std::move(owned);
  Changed();
}

void TkcShellImageList::Changed() {
  if (OnChange) OnChange();
}

}  // namespace sequora
