// ListView: a report-style list whose rows live elsewhere (owner data): it asks for the texts
// of the rows it shows, when it shows them.
#include "ui/ListView.h"

#include <commctrl.h>

#include "base/Utf16.h"

namespace sequora::ui {

// Wraps a virtual list-view control, which stores a row count and selection but no cell contents,
// and asks for each cell as it draws. HandleNotify receives those requests along with state
// changes, custom-draw stages and label edits, and turns them into calls to the owner's callbacks.
// Create must run first, as the other methods send messages to the handle it makes; SetRowCount
// then sets which rows may be asked for. Callbacks are tested at each notification, so one left
// unset gives a default: empty text, no picture, a plain look or no editing.
void TListView::Create(HWND parent, int id, HFONT font, const std::vector<TListColumn>& columns) {
  HWND list = CreateControl(
      WC_LISTVIEWW, L"",
      WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA | LVS_SHAREIMAGELISTS,
      WS_EX_CLIENTEDGE, parent, id, font);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = columns[i].Width;
    column.pszText = const_cast<wchar_t*>(columns[i].Caption);
    column.iSubItem = i;
    ListView_InsertColumn(list, i, &column);
  }
  // CustomDraw selects this font for each row that is not bold, so it must outlive the list.
  font_ = font;
  LOGFONTW bold{};
  // Without a usable font boldFont_ stays empty, and CustomDraw paints bold rows in font_ instead.
  if (font && GetObjectW(font, sizeof(bold), &bold)) {
    bold.lfWeight = FW_BOLD;
    boldFont_.Reset(CreateFontIndirectW(&bold));
  }
}

void TListView::SetRowCount(std::size_t count) {
  // Index -1 means every row, and a zero state under this mask clears both bits. With row 5
  // selected, a new set of rows would otherwise leave whatever is now row 5 selected.
  ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemCountEx(Handle(), static_cast<int>(count), 0);
  // GetDisplayInfo and CustomDraw check rows against this copy, so it must match the count just
  // given to the control.
  rowCount_ = count;
  Repaint();
}

void TListView::Repaint() { InvalidateRect(Handle(), nullptr, FALSE); }

void TListView::SetSmallImages(HIMAGELIST images) {
  ListView_SetImageList(Handle(), images, LVSIL_SMALL);
  Repaint();
}

HIMAGELIST TListView::SmallImages() const { return ListView_GetImageList(Handle(), LVSIL_SMALL); }

void TListView::SelectOnly(std::size_t row) {
  const int index = static_cast<int>(row);
  // Setting a row's state leaves the other rows selected, so all are cleared first.
  ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(Handle(), index, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
  // The selection mark is the anchor a Shift+click extends from; setting the item state does not
  // move it.
  ListView_SetSelectionMark(Handle(), index);
  ListView_EnsureVisible(Handle(), index, FALSE);
}

std::optional<std::size_t> TListView::FirstSelected() const {
  const int index = ListView_GetNextItem(Handle(), -1, LVNI_SELECTED);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::vector<std::size_t> TListView::SelectedRows() const {
  std::vector<std::size_t> rows;
  // The search begins after the given index, so -1 starts at row 0 and the rows come out in
  // ascending order. With rows 2 and 5 selected it yields 2, then 5, then -1, which ends the loop.
  for (int index = ListView_GetNextItem(Handle(), -1, LVNI_SELECTED); index >= 0;
       index = ListView_GetNextItem(Handle(), index, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(index));
  }
  return rows;
}

int TListView::ColumnCount() const { return Header_GetItemCount(ListView_GetHeader(Handle())); }

int TListView::ColumnWidth(int column) const { return ListView_GetColumnWidth(Handle(), column); }

void TListView::SetColumnWidth(int column, int width) {
  ListView_SetColumnWidth(Handle(), column, width);
}

TAnswer TListView::HandleNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW: GetDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header)); return 0;
    case LVN_ITEMCHANGED:
    // An owner-data list reports a range changed at once, as by Shift+click, with this code
    // instead of one notification per row.
    case LVN_ODSTATECHANGED:
      if (OnChange) OnChange();
      return 0;
    case NM_CUSTOMDRAW: return CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    case LVN_BEGINLABELEDITW: {
      const auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      const bool allowed = OnEditing && OnEditing(static_cast<std::size_t>(info.item.iItem));
      // The control reads TRUE as a refusal, so the answer is the reverse of `allowed`.
      return allowed ? FALSE : TRUE;
    }
    default: return std::nullopt;
  }
}

void TListView::GetDisplayInfo(NMLVDISPINFOW& info) {
  LVITEMW& item = info.item;
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= RowCount()) return;
  const auto row = static_cast<std::size_t>(item.iItem);
  // The picture belongs to the row, so only column 0 asks for it; -1 means none.
  if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0)
    item.iImage = OnGetImage ? OnGetImage(row) : -1;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  displayText_ = OnGetText ? Widen(OnGetText(row, item.iSubItem)) : std::wstring();
  // Copies into the control's own buffer, cutting long text to cchTextMax - 1 characters plus the
  // terminator.
  lstrcpynW(item.pszText, displayText_.c_str(), item.cchTextMax);
}

LRESULT TListView::CustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    // Without this answer the control would not send the per-row stage handled below.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // Every row starts from the list's own font, so a bold row never passes its font on.
      TRowLook look;
      const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      if (OnCustomDrawItem && row < RowCount()) OnCustomDrawItem(row, look);
      if (look.TextColor != CLR_DEFAULT) draw.clrText = look.TextColor;
      SelectObject(draw.nmcd.hdc, look.Bold && boldFont_ ? boldFont_.Get() : font_);
      // Makes the control use the font just selected into its device context.
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

}  // namespace sequora::ui
