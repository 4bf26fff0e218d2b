// Glyphs: the OK and Cancel buttons' small pictures, drawn by our own code.
#pragma once

#include "base/WinHandles.h"
#include "ui/Controls.h"

namespace sequora {

enum class TGlyph { Check, Cross };

// An image list for a button: the picture for every button state, a grey form for the
// disabled state.
TImageListHandle CreateButtonGlyphs(TGlyph glyph, const ui::TScaler& scale);

}  // namespace sequora
