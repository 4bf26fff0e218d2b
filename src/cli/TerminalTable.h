// TerminalTable: the plan and the outcomes as a person reads them on a terminal: the old names
// in a column, an arrow, the new names, and problems marked (in red where colour is wanted).
// A pipe or a file gets the tab-separated table instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sequora {

// How many columns a name takes on the terminal once made safe to show (AppendTableCell).
std::size_t CellWidth(std::string_view text);

// Whether to colour: standard output is a terminal and NO_COLOR is not set (to anything).
bool ColourWanted();

class TTerminalTable {
 public:
  // `rows` is the number of rows, `oldWidth` the widest old name's CellWidth.
  TTerminalTable(std::size_t rows, std::size_t oldWidth, bool colour);

  // The heading; `last` names the last column ("Problem", "Result").
  void AppendHeading(std::string& out, std::string_view last) const;
  // One row; `note` is empty for a row without a problem. A note that is a problem is marked.
  void AppendRow(std::string& out, std::size_t index, std::string_view oldName,
                 std::string_view newName, std::string_view note, bool problem) const;

 private:
  std::size_t indexWidth_;
  std::size_t oldWidth_;
  bool colour_;
};

}  // namespace sequora
