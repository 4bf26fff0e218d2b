// FileIcons: the main window's own pictures for its rows, drawn by our own code: a generic
// document and a closed folder.
#pragma once

#include "base/WinHandles.h"

namespace sequora {

// An image list of `size` x `size` pictures in the order the rows' icon indexes use: image 0 a
// document, image 3 a closed folder (1 and 2 repeat the document). Each size is drawn on its
// own pixel grid (16, 20, 24 and 32 for 96, 120, 144 and 192 dpi), so every size is sharp.
TImageListHandle CreateFileIcons(int size);

}  // namespace sequora
