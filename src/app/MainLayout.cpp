// MainLayout: the main window's controls with their design values, and where they stand at any
// window size and dpi.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <variant>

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

constexpr RECT At(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

// The list's columns with their captions and design widths, in the order of TColumn.
struct TColumnDesign {
  TColumn Column;
  const wchar_t* Caption;
  int Width;
};
constexpr TColumnDesign kColumns[] = {
    {TColumn::OldName, L"Old Name", 100}, {TColumn::NewName, L"New Name", 100},
    {TColumn::Folder, L"Folder", 100},    {TColumn::Size, L"Size", 50},
    {TColumn::Time, L"Time", 50},         {TColumn::Attributes, L"Attributes", 50},
};
constexpr bool InColumnOrder() {
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    if (static_cast<std::size_t>(kColumns[i].Column) != i) return false;
  }
  return std::size(kColumns) == kColumnCount;
}
static_assert(InColumnOrder(), "kColumns lists every column once, in the order of TColumn");

// One call for each kind of member a panel item names.
template <typename... F>
struct TOverloaded : F... {
  using F::operator()...;
};

}  // namespace

// One control of Panel1 as designed: the member it is (whose type says how it is made), its
// identifier, its caption or design text, and its place.
struct TMainForm::TPanelItem {
  using TMember =
      std::variant<ui::TButton TMainForm::*, ui::TCheckBox TMainForm::*, ui::TSpinEdit TMainForm::*,
                   ui::TEdit TMainForm::*, ui::TLabel TMainForm::*, ui::TGroupBox TMainForm::*>;
  TMember Member;
  int Id;
  const wchar_t* Text;  // a caption, or a field's design text
  RECT Design;          // in Panel1, at 96 dpi
  // A label's field on the same line; a check box that steps through grayed.
  ui::TSpinEdit TMainForm::*Field = nullptr;
  bool AllowGrayed = false;

  template <typename T>
  bool Is() const {
    return std::holds_alternative<T TMainForm::*>(Member);
  }
};

// Panel1's controls in tab order (which is also their Z order): OK, Cancel, the two check boxes,
// Zero pad, Count, Start at, Seperator Text, Of Text, Base name; then the labels; the group
// boxes last, behind the fields they frame. The groups stand at (8, 248), (8, 68), (8, 184)
// and (8, 8), all as wide as the widest, so their right edges line up.
const TMainForm::TPanelItem TMainForm::kPanelItems[kPanelItemCount] = {
    {&TMainForm::okBtn_, kIdOkBtn, L"OK", At(10, 323, 100, 29)},
    {&TMainForm::cancelBtn_, kIdCancelBtn, L"Cancel", At(114, 323, 100, 29)},
    {&TMainForm::cbCase_, kIdCbCase, L"Covert extentions lower case", At(8 + 8, 248 + 16, 169, 17)},
    {&TMainForm::cbSpaces_, kIdCbSpaces, L"Allow spaces", At(8 + 8, 248 + 40, 97, 17), nullptr,
     true},
    {&TMainForm::editZero_, kIdEditZero, L"1", At(8 + 61, 68 + 80, 140, 22)},
    {&TMainForm::editOf_, kIdEditOf, L"0", At(8 + 61, 68 + 48, 140, 22)},
    {&TMainForm::editStart_, kIdEditStart, L"0", At(8 + 61, 68 + 16, 140, 22)},
    {&TMainForm::editSeperator_, kIdEditSeperator, L"", At(8 + 112, 184 + 28, 89, 21)},
    {&TMainForm::editOfT_, kIdEditOfT, L"", At(8 + 8, 184 + 28, 89, 21)},
    {&TMainForm::editBase_, kIdEditBase, L"EditBase", At(8 + 8, 8 + 28, 193, 21)},
    {&TMainForm::label1_, -1, L"Start at:", At(8 + 8, 68 + 20, 37, 13), &TMainForm::editStart_},
    {&TMainForm::label2_, -1, L"Count:", At(8 + 8, 68 + 52, 31, 13), &TMainForm::editOf_},
    {&TMainForm::label4_, -1, L"Zero pad:", At(8 + 8, 68 + 84, 46, 13), &TMainForm::editZero_},
    {&TMainForm::label5_, -1, L"Of Text:", At(8 + 8, 184 + 12, 38, 13)},
    {&TMainForm::label6_, -1, L"Seperator Text:", At(8 + 112, 184 + 12, 73, 13)},
    {&TMainForm::label3_, -1, L"Base name:", At(8 + 8, 8 + 12, 56, 13)},
    {&TMainForm::groupBox1_, -1, L"", At(8, 248, 209, 65)},
    {&TMainForm::groupBox2_, -1, L"", At(8, 68, 209, 113)},
    {&TMainForm::groupBox3_, -1, L"", At(8, 184, 209, 57)},
    {&TMainForm::groupBox4_, -1, L"", At(8, 8, 209, 57)},
};

std::vector<TPanelPlace> PanelLayout(const ui::TScaler& scale, int panelHeight,
                                     const std::function<int(const std::wstring&)>& textWidth) {
  using TItem = TMainForm::TPanelItem;
  const std::span<const TItem> items = TMainForm::kPanelItems;
  // Where a label's field stands in the table; -1 for none.
  const auto fieldIndex = [&](const TItem& label) {
    for (std::size_t i = 0; label.Field && i < items.size(); ++i) {
      if (items[i].Member == TItem::TMember(label.Field)) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<TPanelPlace> places;
  places.reserve(items.size());
  for (const TItem& item : items) {
    const RECT& d = item.Design;
    RECT r{scale(d.left), scale(d.top), scale(d.right), scale(d.bottom)};
    const bool isButton = item.Is<ui::TButton>();
    const bool isCheckBox = item.Is<ui::TCheckBox>();
    const bool isLabel = item.Is<ui::TLabel>();
    if (isButton) {
      // The buttons keep their distance to the panel's bottom edge.
      const int height = r.bottom - r.top;
      r.top = panelHeight - scale(kButtonsFromBottom);
      r.bottom = r.top + height;
    }
    // Labels and check boxes grow to their caption where the font is wider than the design's.
    if (isLabel) {
      r.right = std::max<LONG>(r.right, r.left + textWidth(item.Text) + 1);
    } else if (isCheckBox) {
      r.right = std::max<LONG>(r.right,
                               r.left + scale(kCheckMarkWidth) + scale(6) + textWidth(item.Text));
    }
    const bool hasCaption = isLabel || isButton || isCheckBox;
    places.push_back(TPanelPlace{hasCaption ? item.Text : L"", isLabel, r, fieldIndex(item)});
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

  std::vector<ui::TListColumn> columns;
  for (const TColumnDesign& column : kColumns)
    columns.push_back(ui::TListColumn{column.Caption, scale_(column.Width)});
  listView_.Create(form, kIdListView, font, columns);
  statusBar_.Create(form, kIdStatusBar);
  panel1_.Create(form);
  HWND panel = panel1_.Handle();

  for (const TPanelItem& item : kPanelItems) {
    std::visit(
        TOverloaded{
            [&](ui::TButton TMainForm::*button) {
              (this->*button).Create(panel, item.Id, item.Text, font);
            },
            [&](ui::TCheckBox TMainForm::*box) {
              (this->*box).Create(panel, item.Id, item.Text, font, item.AllowGrayed);
            },
            [&](ui::TSpinEdit TMainForm::*spin) {
              (this->*spin).Create(panel, item.Id, font, Narrow(item.Text));
            },
            [&](ui::TEdit TMainForm::*edit) {
              (this->*edit).Create(panel, item.Id, Narrow(item.Text), font);
            },
            [&](ui::TLabel TMainForm::*label) { (this->*label).Create(panel, item.Text, font); },
            [&](ui::TGroupBox TMainForm::*group) { (this->*group).Create(panel, font); },
        },
        item.Member);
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
  // The places come in the table's order.
  for (std::size_t i = 0; i < places.size(); ++i) {
    const RECT& place = places[i].Place;
    std::visit(TOverloaded{
                   [&](ui::TSpinEdit TMainForm::*spin) { (this->*spin).Place(place, scale_); },
                   [&](auto control) { (this->*control).SetBounds(place); },
               },
               kPanelItems[i].Member);
  }
  // A window that grows uncovers parts of the panel and of the status bar that moving them does
  // not paint: the panel and everything on it, and the whole bar (its size grip moved), are
  // painted afresh.
  RedrawWindow(panel1_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  InvalidateRect(statusBar_.Handle(), nullptr, TRUE);
}

}  // namespace sequora
