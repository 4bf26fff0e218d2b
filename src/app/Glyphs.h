// Glyphs: the OK and Cancel buttons' small pictures, drawn by our own code.
#pragma once

#include "ui/Controls.h"
#include "ui/Handle.h"

namespace sequora {

enum class TGlyph { Check, Cross };

// An image list for BCM_SETIMAGELIST: the picture for every button state, a grey form for the
// disabled state.
ui::TImageListHandle CreateButtonGlyphs(TGlyph glyph, const ui::TScaler& scale);

}  // namespace sequora
