// MainLayout: the main window's controls with their design values, and where they stand at any
// window size and dpi.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>

#include "app/Glyphs.h"
#include "app/MainUnit.h"
#include "base/Utf16.h"

namespace sequora {

namespace {

constexpr wchar_t kFontFace[] = L"MS Sans Serif";
constexpr int kFontHeight = -11;
constexpr int kPanelWidth = 220;
constexpr int kListWidth = 322;
constexpr int kDesignClientHeight = 358;
constexpr int kButtonsFromBottom = 358 - 323;  // OK and Cancel keep their distance to the bottom
constexpr int kStatusPanel0Width = 150;
constexpr int kCheckMarkWidth = 13;  // the box of a check box, before its caption
constexpr int kLabelGap = 4;         // at least this much between a label and its field

enum class TKind { Button, CheckBox, ThreeState, Spin, Edit, Label, Group };

struct TPanelItem {
  TKind Kind;
  int Id;
  const wchar_t* Text;  // a caption, or a field's design text
  RECT Design;          // in Panel1, at 96 dpi
  int Field = -1;       // a label's field on the same line
};

constexpr RECT At(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

// Panel1's controls in tab order (which is also their Z order): OK, Cancel, the two check boxes,
// Zero pad, Count, Start at, Seperator Text, Of Text, Base name; then the labels; the group
// boxes last, behind the fields they frame. The groups stand at (8, 248), (8, 68), (8, 184)
// and (8, 8), all as wide as the widest, so their right edges line up.
constexpr std::array<TPanelItem, 20> kPanelItems = {{
    {TKind::Button, kIdOkBtn, L"OK", At(10, 323, 100, 29)},
    {TKind::Button, kIdCancelBtn, L"Cancel", At(114, 323, 100, 29)},
    {TKind::CheckBox, kIdCbCase, L"Covert extentions lower case", At(8 + 8, 248 + 16, 169, 17)},
    {TKind::ThreeState, kIdCbSpaces, L"Allow spaces", At(8 + 8, 248 + 40, 97, 17)},
    {TKind::Spin, kIdEditZero, L"1", At(8 + 61, 68 + 80, 140, 22)},
    {TKind::Spin, kIdEditOf, L"0", At(8 + 61, 68 + 48, 140, 22)},
    {TKind::Spin, kIdEditStart, L"0", At(8 + 61, 68 + 16, 140, 22)},
    {TKind::Edit, kIdEditSeperator, L"", At(8 + 112, 184 + 28, 89, 21)},
    {TKind::Edit, kIdEditOfT, L"", At(8 + 8, 184 + 28, 89, 21)},
    {TKind::Edit, kIdEditBase, L"EditBase", At(8 + 8, 8 + 28, 193, 21)},
    {TKind::Label, -1, L"Start at:", At(8 + 8, 68 + 20, 37, 13), 6},
    {TKind::Label, -1, L"Count:", At(8 + 8, 68 + 52, 31, 13), 5},
    {TKind::Label, -1, L"Zero pad:", At(8 + 8, 68 + 84, 46, 13), 4},
    {TKind::Label, -1, L"Of Text:", At(8 + 8, 184 + 12, 38, 13)},
    {TKind::Label, -1, L"Seperator Text:", At(8 + 112, 184 + 12, 73, 13)},
    {TKind::Label, -1, L"Base name:", At(8 + 8, 8 + 12, 56, 13)},
    {TKind::Group, -1, L"", At(8, 248, 209, 65)},
    {TKind::Group, -1, L"", At(8, 68, 209, 113)},
    {TKind::Group, -1, L"", At(8, 184, 209, 57)},
    {TKind::Group, -1, L"", At(8, 8, 209, 57)},
}};

constexpr ui::TListColumn kColumns[] = {{L"Old Name", 100}, {L"New Name", 100},
                                        {L"Folder", 100},   {L"Size", 50},
                                        {L"Time", 50},      {L"Attributes", 50}};

}  // namespace

std::vector<TPanelPlace> PanelLayout(const ui::TScaler& scale, int panelHeight,
                                     const std::function<int(const std::wstring&)>& textWidth) {
  std::vector<TPanelPlace> places;
  places.reserve(kPanelItems.size());
  for (const TPanelItem& item : kPanelItems) {
    const RECT& d = item.Design;
    RECT r{scale(d.left), scale(d.top), scale(d.right), scale(d.bottom)};
    if (item.Kind == TKind::Button) {
      // The buttons keep their distance to the panel's bottom edge.
      const int height = r.bottom - r.top;
      r.top = panelHeight - scale(kButtonsFromBottom);
      r.bottom = r.top + height;
    }
    // Labels and check boxes grow to their caption where the font is wider than the design's.
    if (item.Kind == TKind::Label) {
      r.right = std::max<LONG>(r.right, r.left + textWidth(item.Text) + 1);
    } else if (item.Kind == TKind::CheckBox || item.Kind == TKind::ThreeState) {
      r.right = std::max<LONG>(r.right,
                               r.left + scale(kCheckMarkWidth) + scale(6) + textWidth(item.Text));
    }
    const bool isLabel = item.Kind == TKind::Label;
    const bool hasCaption = isLabel || item.Kind == TKind::Button || item.Kind == TKind::CheckBox ||
                            item.Kind == TKind::ThreeState;
    places.push_back(TPanelPlace{hasCaption ? item.Text : L"", isLabel, r, item.Field});
  }
  // Fields whose labels stand to their left start where the widest of those labels leaves
  // room, keeping their right edges: a label that grew never runs into its field, and the
  // fields still line up.
  LONG fieldsLeft = 0;
  for (const TPanelPlace& label : places) {
    if (label.Field >= 0)
      fieldsLeft = std::max<LONG>(fieldsLeft, label.Place.right + scale(kLabelGap));
  }
  for (const TPanelPlace& label : places) {
    if (label.Field < 0) continue;
    RECT& field = places[static_cast<std::size_t>(label.Field)].Place;
    field.left = std::max<LONG>(field.left, fieldsLeft);
  }
  return places;
}

void TMainForm::CreateControls() {
  HWND form = Handle();
  scale_ = ui::TScaler{ui::DpiOf(form)};
  font_ = ui::CreateUiFont(kFontFace, kFontHeight, scale_);
  HFONT font = font_.Get();

  std::vector<ui::TListColumn> columns(std::begin(kColumns), std::end(kColumns));
  for (ui::TListColumn& column : columns) column.Width = scale_(column.Width);
  listView_.Create(form, kIdListView, font, columns);
  statusBar_.Create(form, kIdStatusBar);
  panel1_.Create(form);
  HWND panel = panel1_.Handle();

  panelControls_ = {&okBtn_,  &cancelBtn_, &cbCase_,        &cbSpaces_,  &editZero_,
                    &editOf_, &editStart_, &editSeperator_, &editOfT_,   &editBase_,
                    &label1_, &label2_,    &label4_,        &label5_,    &label6_,
                    &label3_, &groupBox1_, &groupBox2_,     &groupBox3_, &groupBox4_};
  for (std::size_t i = 0; i < kPanelItems.size(); ++i) {
    const TPanelItem& item = kPanelItems[i];
    ui::TControl& control = *panelControls_[i];
    switch (item.Kind) {
      case TKind::Button:
        static_cast<ui::TButton&>(control).Create(panel, item.Id, item.Text, font);
        break;
      case TKind::CheckBox:
      case TKind::ThreeState:
        static_cast<ui::TCheckBox&>(control).Create(panel, item.Id, item.Text, font,
                                                    item.Kind == TKind::ThreeState);
        break;
      case TKind::Spin:
        static_cast<ui::TSpinEdit&>(control).Create(panel, item.Id, font, Narrow(item.Text));
        break;
      case TKind::Edit:
        static_cast<ui::TEdit&>(control).Create(panel, item.Id, Narrow(item.Text), font);
        break;
      case TKind::Label: static_cast<ui::TLabel&>(control).Create(panel, item.Text, font); break;
      case TKind::Group: static_cast<ui::TGroupBox&>(control).Create(panel, font); break;
    }
  }
  okBtn_.SetEnabled(false);
  SetDefaultButton(&okBtn_);

  okGlyphs_ = CreateButtonGlyphs(TGlyph::Check, scale_);
  cancelGlyphs_ = CreateButtonGlyphs(TGlyph::Cross, scale_);
  okBtn_.SetGlyphs(okGlyphs_.Get(), scale_(4));
  cancelBtn_.SetGlyphs(cancelGlyphs_.Get(), scale_(4));
  SetMinimumSize(SIZE{scale_(kDesignWidth), scale_(kDesignHeight)});
  LayoutControls();
}

void TMainForm::LayoutControls() {
  if (!statusBar_.Handle()) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  const int statusHeight = statusBar_.Realign();
  statusBar_.SetPanels({scale_(kStatusPanel0Width), -1});

  const int panelWidth = scale_(kPanelWidth);
  const int height = std::max(0, static_cast<int>(client.bottom) - statusHeight);
  const int listWidth = std::max(0, static_cast<int>(client.right) - panelWidth);
  listView_.SetBounds(ui::Place(0, 0, listWidth, height));
  MoveWindow(panel1_.Handle(), listWidth, 0, panelWidth, height, TRUE);

  const std::vector<TPanelPlace> places =
      PanelLayout(scale_, height,
                  [this](const std::wstring& text) { return ui::TextWidth(font_.Get(), text); });
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (auto* spin = dynamic_cast<ui::TSpinEdit*>(panelControls_[i])) {
      spin->Place(places[i].Place, scale_);
    } else {
      panelControls_[i]->SetBounds(places[i].Place);
    }
  }
  // A window that grows uncovers parts of the panel and of the status bar that moving them does
  // not paint: the panel and everything on it, and the whole bar (its size grip moved), are
  // painted afresh.
  RedrawWindow(panel1_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  InvalidateRect(statusBar_.Handle(), nullptr, TRUE);
}

}  // namespace sequora
