// kcShell: TkcShellImageList, an image list holding the shell's system image list, or the stored
// images of the form that carries it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "base/WinHandles.h"

namespace sequora {

// The shell's system image list of large icons, or of small ones. The list belongs to the shell:
// never destroy it. Null when the shell gives none.
HIMAGELIST GetSystemImageList(bool large);

// Holds the shell's small or large system image list, so that a control showing its pictures
// shows the shell's icons by their index. A form may give it stored images of its own instead,
// which then stay until LargeImages changes. The shell's list is shared and never destroyed; a
// list of stored images belongs to the component and goes with it.
class TkcShellImageList {
 public:
  // Takes the shell's small list.
  TkcShellImageList();
  TkcShellImageList(const TkcShellImageList&) = delete;
  TkcShellImageList& operator=(const TkcShellImageList&) = delete;

  bool LargeImages() const { return FLargeImages; }
  // Takes the shell's large (true) or small (false) list; the same value changes nothing.
  void SetLargeImages(bool value);

  // Replaces the held list with stored images, which the component then owns.
  void ReadStoredImages(TImageListHandle images);

  // The list held now: the shell's, the stored images, or an empty list of the current icon
  // size where the shell gave none.
  HIMAGELIST Handle() const { return handle_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const;
  // Always true: the list may be the shell's, which is never destroyed.
  bool ShareImages() const { return true; }

  // Runs whenever the held list changes, so the controls that show it take the new one.
  std::function<void()> OnChange;

 private:
  // Holds `list` (owned by the component when `owned` holds it) and lets go of the old one.
  void SetHandle(HIMAGELIST list, TImageListHandle owned);
  void Changed();

  bool FLargeImages = false;
  HIMAGELIST handle_ = nullptr;
  TImageListHandle owned_;  // the held list when it is our own; empty while it is the shell's
  int width_ = 16;
  int height_ = 16;
};

}  // namespace sequora
