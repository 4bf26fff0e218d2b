// TerminalTable: the plan and the outcomes as a person reads them on a terminal.
#include "cli/TerminalTable.h"

#include <algorithm>
#include <cstdlib>

#include "cli/Progress.h"
#include "cli/TableText.h"

namespace sequora {

namespace {

// Longer old names are shown whole; the arrow of that row just stands further right.
constexpr std::size_t kMaxOldWidth = 40;
constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // " -> " as one arrow
constexpr std::string_view kRed = "\x1B[31m";
constexpr std::string_view kPlain = "\x1B[0m";

std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void Pad(std::string& out, std::size_t used, std::size_t width) {
  if (used < width) out.append(width - used, ' ');
}

}  // namespace

std::size_t CellWidth(std::string_view text) {
  std::string cell;
  AppendTableCell(cell, text);
  return CodePoints(cell);
}

bool ColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return StandardOutputIsTerminal() && (noColour == nullptr || noColour[0] == '\0');
}

TTerminalTable::TTerminalTable(std::size_t rows, std::size_t oldWidth, bool colour)
    : indexWidth_(std::to_string(rows > 0 ? rows - 1 : 0).size()),
      oldWidth_(std::min(std::max(oldWidth, std::size_t{8}), kMaxOldWidth)),
      colour_(colour) {}

void TTerminalTable::AppendHeading(std::string& out, std::string_view last) const {
  Pad(out, 1, indexWidth_);
  out += "#  Old name";
  Pad(out, 8, oldWidth_);
  out += "   New name  ";
  out += last;
  out += '\n';
}

void TTerminalTable::AppendRow(std::string& out, std::size_t index, std::string_view oldName,
                               std::string_view newName, std::string_view note,
                               bool problem) const {
  const std::string number = std::to_string(index);
  Pad(out, number.size(), indexWidth_);
  out += number;
  out += "  ";
  const std::size_t start = out.size();
  AppendTableCell(out, oldName);
  Pad(out, CodePoints(std::string_view(out).substr(start)), oldWidth_);
  out += kArrow;
  AppendTableCell(out, newName);
  if (!note.empty()) {
    out += "  ";
    if (problem && colour_) out += kRed;
    if (problem) out += "! ";
    AppendTableCell(out, note);
    if (problem && colour_) out += kPlain;
  }
  out += '\n';
}

}  // namespace sequora
