// AboutUnit: the About box, TAboutBox: the program's picture, name, version and copyright notice.
#include "app/AboutUnit.h"

#include "app/Glyphs.h"
#include "app/Resource.h"
#include "base/Utf16.h"
#include "base/Version.h"
#include "ui/Application.h"

namespace sequora {

TAboutBox* AboutBox = nullptr;

namespace {

constexpr wchar_t kFormClass[] = L"TAboutBox";
constexpr wchar_t kFontFace[] = L"MS Sans Serif";
constexpr int kFontHeight = -11;
constexpr int kClientWidth = 298, kClientHeight = 157;
constexpr int kDesignLeft = 200, kDesignTop = 108;  // replaced by the centring at the first showing
constexpr int kIconSize = 32;

}  // namespace

TAboutBox::TAboutBox() : scale_{ui::DpiOf(nullptr)} {
  bitBtn1_.ModalResult = ui::kMrOk;
  // The window of the client size the design asks for, at the screen's dpi.
  RECT frame{0, 0, scale_(kClientWidth), scale_(kClientHeight)};
  AdjustWindowRectEx(&frame, ui::kDialogStyle, FALSE, ui::kDialogExStyle);
  TCreateParams params;
  params.ClassName = kFormClass;
  params.Caption = L"About";
  params.Style = ui::kDialogStyle;
  params.ExStyle = ui::kDialogExStyle;
  params.Place = ui::Place(scale_(kDesignLeft), scale_(kDesignTop), frame.right - frame.left,
                           frame.bottom - frame.top);
  params.Parent = ui::Application().MainWindow();  // the owner: no taskbar button of its own
  params.Background = GetSysColorBrush(COLOR_BTNFACE);
  CreateHandle(params);
  KeepMoveAndCloseOnly();
  SetPosition(ui::TPosition::ScreenCenter);
}

TAboutBox::~TAboutBox() {
  if (AboutBox == this) AboutBox = nullptr;
}

LRESULT TAboutBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    CreateControls();
    return 0;
  }
  return TForm::HandleMessage(msg, wParam, lParam);
}

void TAboutBox::CreateControls() {
  HWND form = Handle();
  scale_ = ui::TScaler{ui::DpiOf(form)};
  font_ = ui::CreateUiFont(kFontFace, kFontHeight, scale_);
  HFONT font = font_.Get();
  const auto& s = scale_;

  panel1_.Create(form, true);
  MoveWindow(panel1_.Handle(), s(8), s(8), s(281), s(105), FALSE);
  HWND panel = panel1_.Handle();

  programIcon_.Create(panel);
  programIcon_.SetBounds(ui::Place(s(8), s(8), s(65), s(57)));
  // The program's own picture, at the size the dpi calls for, stretched into its frame.
  programIcon_.SetPicture(TIconHandle(
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM),
                                    IMAGE_ICON, s(kIconSize), s(kIconSize), LR_DEFAULTCOLOR))));

  // Labels as wide as their texts.
  struct TLine {
    ui::TLabel& Label;
    std::string Text;
    int Left, Top;
  } lines[] = {
      {productName_, "Sequora", 88, 16},
      {version_, std::string("Version ") + kVersionText, 88, 40},
      {copyright_, kCopyrightNotice, 8, 80},
  };
  for (const TLine& line : lines) {
    const std::wstring text = Widen(line.Text);
    line.Label.Create(panel, text, font);
    line.Label.SetBounds(
        ui::Place(s(line.Left), s(line.Top), ui::TextWidth(font, text) + 1, s(13)));
  }

  bitBtn1_.Create(form, ui::kMrOk, L"OK", font);
  bitBtn1_.SetBounds(ui::Place(s(100), s(124), s(100), s(29)));
  okGlyphs_ = CreateButtonGlyphs(TGlyph::Check, s);
  bitBtn1_.SetGlyphs(okGlyphs_.Get(), s(4));
  SetDefaultButton(&bitBtn1_);
}

}  // namespace sequora
