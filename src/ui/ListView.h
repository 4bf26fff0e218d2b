// ListView: a report-style list whose rows live elsewhere (owner data): it asks for the texts
// of the rows it shows, when it shows them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/WinHandles.h"
#include "ui/Controls.h"

namespace sequora::ui {

struct TListColumn {
  const wchar_t* Caption;
  int Width;  // in the screen's pixels
};

// How one row is painted; a handler may change it. Every row starts from the list's own look.
struct TRowLook {
  COLORREF TextColor = CLR_DEFAULT;
  bool Bold = false;
};

class TListView : public TControl {
 public:
  // The text of a cell; column 0 is the row's caption.
  std::function<std::string(std::size_t row, int column)> OnGetText;
  // The row's picture in the list's small image list.
  std::function<int(std::size_t row)> OnGetImage;
  // A row's text, picture or state (selection, focus) changed.
  std::function<void()> OnChange;
  // Before a row is painted.
  std::function<void(std::size_t row, TRowLook& look)> OnCustomDrawItem;
  // Whether the caption of a row may be edited in place; refused when not set.
  std::function<bool(std::size_t row)> OnEditing;

  // A report list with full-row selection and several rows selectable.
  void Create(HWND parent, int id, HFONT font, const std::vector<TListColumn>& columns);

  // The number of rows. The selection starts afresh: it is kept by index, and indexes move
  // when rows come and go.
  void SetRowCount(std::size_t count);
  // What SetRowCount last set, known without asking the control: every cell and every row's
  // paint look at it, and under Wine each message to a subclassed control costs calls to its
  // server.
  std::size_t RowCount() const { return rowCount_; }
  // Every row is asked for its texts again at the next paint.
  void Repaint();

  // The pictures OnGetImage picks from; the list only borrows them (shared image lists).
  void SetSmallImages(HIMAGELIST images);
  HIMAGELIST SmallImages() const;

  // Selects and focuses the row alone, and scrolls it into view.
  void SelectOnly(std::size_t row);
  std::optional<std::size_t> FirstSelected() const;
  std::vector<std::size_t> SelectedRows() const;

  int ColumnCount() const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

  TAnswer HandleNotify(NMHDR& header) override;

 private:
  void GetDisplayInfo(NMLVDISPINFOW& info);
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);

  std::size_t rowCount_ = 0;
  HFONT font_ = nullptr;  // the list's font, owned by its form
  TFontHandle boldFont_;
  std::wstring displayText_;
};

}  // namespace sequora::ui
