// TerminalTable: the plan, the outcomes and the recorded runs as a person reads them on a
// terminal: columns lined up under their headings and fitted to the terminal's width (names
// shortened in the middle), an arrow from the old name to the new, and problems marked (in red
// where colour is wanted). A pipe or a file gets the tab-separated table instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sequora {

// How the terminal on standard output shows text.
struct TTerminalStyle {
  std::size_t Width = 80;  // columns
  bool Colour = false;     // a terminal, NO_COLOR not set, TERM not "dumb"
  bool Unicode = true;     // the locale's text is UTF-8 (else "->" and "...")
};
// The style of standard output: its width from the terminal (else COLUMNS, else 80).
TTerminalStyle TerminalStyle();

// How many columns `text` takes on a terminal as it stands: East Asian wide and full-width
// characters and emoji take two, combining marks and zero-width characters none.
std::size_t DisplayWidth(std::string_view text);
// How many columns a name takes once made safe to show (AppendTableCell).
std::size_t CellWidth(std::string_view text);
// `text` (already safe to show) in at most `width` columns: when it is wider, its start and its
// end with `ellipsis` between them.
std::string FitMiddle(std::string_view text, std::size_t width, std::string_view ellipsis);

class TTerminalTable {
 public:
  enum class TAlign { Left, Right };
  // Which columns give way first when a line is too wide: a folder before anything else, names
  // only when nothing else can (the last column goes under its row first).
  enum class TGive { First, Last, Never };
  struct TColumn {
    std::string Heading;
    TAlign Align = TAlign::Left;
    bool ArrowBefore = false;  // the arrow, not a gap, stands before this column
    std::size_t Least = 6;     // the column is never made narrower
    TGive Gives = TGive::Last;
  };

  TTerminalTable(std::vector<TColumn> columns, TTerminalStyle style);

  // Widens the columns to these cells (raw names; made safe here). Measure a sample of the rows
  // (the first thousands): a later, wider cell is shortened to its column.
  void Measure(const std::vector<std::string_view>& cells);
  // Fits a line to the terminal's width: the columns that give first are narrowed (the widest
  // first) down to their least; when the last column still cannot stand beside the others whole,
  // it is shown on a line of its own under each row that has it; only then are the names
  // narrowed, the widest first.
  void Fit();

  void AppendHeading(std::string& out) const;
  // One row. A `marked` last cell is a problem: "! " before it, in red where colour is wanted.
  void AppendRow(std::string& out, const std::vector<std::string_view>& cells, bool marked) const;
  // The arrow as the style shows it (" → " or " -> ").
  std::string_view Arrow() const;

 private:
  std::size_t GapBefore(std::size_t column) const;
  // Where a last column shown under its row starts: under the second column.
  std::size_t Indent() const;

  std::vector<TColumn> columns_;
  std::vector<std::size_t> widths_;
  TTerminalStyle style_;
  bool lastBelow_ = false;  // the last column does not fit beside the others
};

}  // namespace sequora
