// AboutUnit: the About box, TAboutBox: the program's picture, name, version and copyright notice.
#pragma once

#include <windows.h>

#include "base/WinHandles.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Panel.h"

namespace sequora {

// The copyright notice, the same as the first line of the LICENSE file.
inline constexpr char kCopyrightNotice[] = "Copyright (c) 2026 The Sequora developers";

// A small modal dialog with no behaviour of its own beyond showing and closing. Made hidden at
// start, owned by the application's main window; ShowModal shows it centred on the screen the
// first time and where it was closed every later time. OK and Enter close it with OK, the close
// box and Alt+F4 with Cancel; Esc does nothing.
class TAboutBox : public ui::TForm {
 public:
  TAboutBox();
  ~TAboutBox() override;

  HWND Panel1() const { return panel1_.Handle(); }
  HWND ProgramIcon() const { return programIcon_.Handle(); }
  HWND ProductName() const { return productName_.Handle(); }
  HWND Version() const { return version_.Handle(); }
  HWND Copyright() const { return copyright_.Handle(); }
  HWND BitBtn1() const { return bitBtn1_.Handle(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();

  ui::TScaler scale_;
  TFontHandle font_;
  TImageListHandle okGlyphs_;
  ui::TPanel panel1_;
  ui::TImage programIcon_;
  ui::TLabel productName_;
  ui::TLabel version_;
  ui::TLabel copyright_;
  ui::TButton bitBtn1_;
};

// The program's About box while the program runs; null when there is none.
extern TAboutBox* AboutBox;

}  // namespace sequora
