// MessageForm: a small modal box of the program's own with a picture, a text and its buttons.
#include "app/MessageForm.h"

#include <algorithm>

#include "app/Glyphs.h"
#include "base/Utf16.h"
#include "ui/Application.h"

namespace sequora {

namespace {

constexpr wchar_t kFormClass[] = L"TMessageForm";
constexpr wchar_t kFontFace[] = L"MS Sans Serif";
constexpr int kFontHeight = -11;
// Design pixels: the margin, the picture, the widest a line of text may be, the buttons.
constexpr int kMargin = 12, kPictureSize = 32, kTextWidth = 420;
constexpr int kButtonWidth = 100, kButtonHeight = 29, kButtonGap = 4, kButtonsAbove = 16;
constexpr UINT kTextFormat =
    DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT;

// The system's own picture for the kind of box, at the size the dpi calls for.
TIconHandle KindPicture(TMessageKind kind, int size) {
  LPCWSTR name = IDI_INFORMATION;
  if (kind == TMessageKind::Question) name = IDI_QUESTION;
  if (kind == TMessageKind::Warning) name = IDI_WARNING;
  return TIconHandle(
      static_cast<HICON>(LoadImageW(nullptr, name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

// The size `text` takes in `font`, wrapped at `width` pixels (words longer than that too).
SIZE TextSize(HFONT font, const std::wstring& text, int width) {
  const TWindowDcHandle screen = GetWindowDc(nullptr);
  if (!screen) return SIZE{width, 0};
  const TSelection selected = SelectInto(screen.Get().Dc, font);
  RECT r{0, 0, width, 0};
  DrawTextW(screen.Get().Dc, text.c_str(), static_cast<int>(text.size()), &r, kTextFormat);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

TMessageForm::TMessageForm(TMessageKind kind, const std::string& text, bool withCancel)
    : kind_(kind), text_(text), withCancel_(withCancel) {
  okBtn_.ModalResult = ui::kMrOk;
  cancelBtn_.ModalResult = ui::kMrCancel;
  TCreateParams params;
  params.ClassName = kFormClass;
  params.Caption = L"Sequora";
  params.Style = ui::kDialogStyle;
  params.ExStyle = ui::kDialogExStyle;
  params.Parent = ui::Application().MainWindow();  // the owner: no taskbar button of its own
  params.Background = GetSysColorBrush(COLOR_BTNFACE);
  CreateHandle(params);
  KeepMoveAndCloseOnly();
  CreateControls();
  SetPosition(ui::TPosition::ScreenCenter);
}

// Esc: Cancel where there is one, else the box closes as OK.
void TMessageForm::OnCommand(int id) {
  if (id == IDCANCEL) SetModalResult(withCancel_ ? ui::kMrCancel : ui::kMrOk);
}

void TMessageForm::CreateControls() {
  HWND form = Handle();
  scale_ = ui::TScaler{ui::DpiOf(form)};
  const auto& s = scale_;
  font_ = ui::CreateUiFont(kFontFace, kFontHeight, s);
  const std::wstring text = Widen(text_);
  const SIZE textSize = TextSize(font_.Get(), text, s(kTextWidth));

  const int textLeft = s(kMargin + kPictureSize + kMargin);
  const int buttonsWidth =
      s(kButtonWidth) * (withCancel_ ? 2 : 1) + (withCancel_ ? s(kButtonGap) : 0);
  const int clientWidth =
      std::max<int>(textLeft + textSize.cx, s(kMargin) + buttonsWidth) + s(kMargin);
  const int bodyHeight = std::max<int>(s(kPictureSize), textSize.cy);
  const int buttonsTop = s(kMargin) + bodyHeight + s(kButtonsAbove);
  const int clientHeight = buttonsTop + s(kButtonHeight) + s(kMargin);

  picture_.Create(form);
  picture_.SetBounds(ui::Place(s(kMargin), s(kMargin), s(kPictureSize), s(kPictureSize)));
  picture_.SetPicture(KindPicture(kind_, s(kPictureSize)));
  message_.Create(form, text, font_.Get());
  SetWindowLongPtrW(message_.Handle(), GWL_STYLE,
                    GetWindowLongPtrW(message_.Handle(), GWL_STYLE) | SS_EDITCONTROL);
  // A text shorter than the picture stands level with its middle.
  const int textTop = s(kMargin) + (bodyHeight - textSize.cy) / 2;
  message_.SetBounds(ui::Place(textLeft, textTop, textSize.cx, textSize.cy));

  int buttonLeft = clientWidth - s(kMargin) - buttonsWidth;
  okBtn_.Create(form, IDOK, L"OK", font_.Get());
  okBtn_.SetBounds(ui::Place(buttonLeft, buttonsTop, s(kButtonWidth), s(kButtonHeight)));
  okGlyphs_ = CreateButtonGlyphs(TGlyph::Check, s);
  okBtn_.SetGlyphs(okGlyphs_.Get(), s(4));
  if (withCancel_) {
    buttonLeft += s(kButtonWidth) + s(kButtonGap);
    cancelBtn_.Create(form, IDCANCEL, L"Cancel", font_.Get());
    cancelBtn_.SetBounds(ui::Place(buttonLeft, buttonsTop, s(kButtonWidth), s(kButtonHeight)));
    cancelGlyphs_ = CreateButtonGlyphs(TGlyph::Cross, s);
    cancelBtn_.SetGlyphs(cancelGlyphs_.Get(), s(4));
  }
  SetDefaultButton(&okBtn_);  // and the first to take the focus

  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, ui::kDialogStyle, FALSE, ui::kDialogExStyle);
  SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool AskOkCancel(const std::string& text) {
  TMessageForm box(TMessageKind::Question, text, true);
  return box.ShowModal() == ui::kMrOk;
}

void Tell(TMessageKind kind, const std::string& text) {
  TMessageForm box(kind, text, false);
  box.ShowModal();
}

}  // namespace sequora
