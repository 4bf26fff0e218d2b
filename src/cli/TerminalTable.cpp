// TerminalTable: the plan, the outcomes and the recorded runs as a person reads them on a
// terminal.
#include "cli/TerminalTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cli/Progress.h"
#include "cli/TableText.h"
#include "core/json/Utf8Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace sequora {
namespace {

constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // " -> " as one arrow
constexpr std::string_view kAsciiArrow = " -> ";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kRed = "\x1B[31m";
constexpr std::string_view kPlain = "\x1B[0m";
constexpr std::string_view kMark = "! ";

struct TRange {
  char32_t First, Last;
};

// Characters a terminal shows two columns wide: the East Asian wide and full-width blocks and
// the emoji blocks.
constexpr TRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x3FFFD},
};

// Characters that take no column of their own: combining marks, zero-width characters,
// variation selectors.
constexpr TRange kZero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <std::size_t N>
bool In(const TRange (&ranges)[N], char32_t code) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [code](const TRange& r) { return code >= r.First && code <= r.Last; });
}

std::size_t CodeWidth(char32_t code) {
  if (code < 0x300) return 1;
  if (In(kZero, code)) return 0;
  return In(kWide, code) ? 2 : 1;
}

// Walks `text` a character at a time: each call gives the bytes of the next character and its
// width (an invalid byte counts as one).
struct TCharAt {
  std::size_t Length;
  std::size_t Width;
};
TCharAt CharAt(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {1, 1};
  const std::size_t length = Utf8SequenceLength(text, at);
  if (length == 0) return {1, 1};
  return {length, CodeWidth(Utf8CodePoint(text.substr(at, length)))};
}

void Pad(std::string& out, std::size_t used, std::size_t width) {
  if (used < width) out.append(width - used, ' ');
}

// A terminal that tells no width (0 columns, as some report before their first resize) counts
// as COLUMNS says, else as 80 columns.
std::size_t TerminalColumns() {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) &&
      info.srWindow.Right > info.srWindow.Left) {
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
#else
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  if (const char* columns = std::getenv("COLUMNS")) {
    const long value = std::strtol(columns, nullptr, 10);
    if (value > 0 && value < 10000) return static_cast<std::size_t>(value);
  }
  return 80;
}

}  // namespace

TTerminalStyle TerminalStyle() {
  TTerminalStyle style;
  style.Width = TerminalColumns();
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  style.Colour = StandardOutputIsTerminal() && (noColour == nullptr || noColour[0] == '\0') &&
                 !(term != nullptr && std::strcmp(term, "dumb") == 0);
#ifdef _WIN32
  style.Unicode = true;  // the console gets UTF-16 (WriteConsoleW)
#else
  const char* codeset = nl_langinfo(CODESET);
  style.Unicode = codeset != nullptr &&
                  (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
  return style;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const TCharAt c = CharAt(text, at);
    width += c.Width;
    at += c.Length;
  }
  return width;
}

std::size_t CellWidth(std::string_view text) {
  std::string cell;
  AppendTableCell(cell, text);
  return DisplayWidth(cell);
}

std::string FitMiddle(std::string_view text, std::size_t width, std::string_view ellipsis) {
  if (DisplayWidth(text) <= width) return std::string(text);
  const std::size_t mark = DisplayWidth(ellipsis);
  if (width <= mark) return std::string(ellipsis.substr(0, width));
  const std::size_t room = width - mark;
  const std::size_t headRoom = (room + 1) / 2;
  // The head: characters from the start while they fit in half the room.
  std::size_t head = 0, headWidth = 0;
  while (head < text.size()) {
    const TCharAt c = CharAt(text, head);
    if (headWidth + c.Width > headRoom) break;
    headWidth += c.Width;
    head += c.Length;
  }
  // The tail: characters from the end while they fit in the rest.
  std::vector<std::size_t> starts;
  for (std::size_t at = head; at < text.size(); at += CharAt(text, at).Length) starts.push_back(at);
  std::size_t tail = text.size(), tailWidth = 0;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::size_t w = CharAt(text, *it).Width;
    if (headWidth + tailWidth + w > room) break;
    tailWidth += w;
    tail = *it;
  }
  std::string fitted(text.substr(0, head));
  fitted += ellipsis;
  fitted += text.substr(tail);
  return fitted;
}

TTerminalTable::TTerminalTable(std::vector<TColumn> columns, TTerminalStyle style)
    : columns_(std::move(columns)), style_(style) {
  for (const TColumn& column : columns_) widths_.push_back(DisplayWidth(column.Heading));
}

std::string_view TTerminalTable::Arrow() const { return style_.Unicode ? kArrow : kAsciiArrow; }

std::size_t TTerminalTable::GapBefore(std::size_t column) const {
  if (column == 0) return 0;
  return columns_[column].ArrowBefore ? DisplayWidth(Arrow()) : 2;
}

void TTerminalTable::Measure(const std::vector<std::string_view>& cells) {
  std::string cell;
  for (std::size_t c = 0; c < cells.size() && c < widths_.size(); ++c) {
    cell.clear();
    AppendTableCell(cell, cells[c]);
    std::size_t width = DisplayWidth(cell);
    // The last column carries the problem's mark.
    if (c + 1 == widths_.size() && !cells[c].empty()) width += kMark.size();
    widths_[c] = std::max(widths_[c], width);
  }
}

void TTerminalTable::Fit() {
  // The last column stops one short of the edge: a terminal that wraps at the last column
  // would otherwise break the line there.
  const std::size_t room = style_.Width > 1 ? style_.Width - 1 : 1;
  const std::size_t last = widths_.size() - 1;
  const auto total = [&](std::size_t columns) {
    std::size_t sum = 0;
    for (std::size_t c = 0; c < columns; ++c) sum += GapBefore(c) + widths_[c];
    return sum;
  };
  // Narrows the widest of the first `columns` columns that give at `give`, one column at a
  // time, down to its least, until they take `target` at most.
  const auto shrink = [&](std::size_t columns, std::size_t target, TGive give) {
    for (std::size_t sum = total(columns); sum > target; --sum) {
      std::size_t widest = columns;
      for (std::size_t c = 0; c < columns; ++c) {
        if (columns_[c].Gives != give || columns_[c].Align == TAlign::Right ||
            widths_[c] <= columns_[c].Least) {
          continue;
        }
        if (widest == columns || widths_[c] > widths_[widest]) widest = c;
      }
      if (widest == columns) return;  // every such column at its least
      --widths_[widest];
    }
  };
  const std::size_t beside = GapBefore(last) + widths_[last];
  const std::size_t besideRoom = room > beside ? room - beside : 0;
  shrink(last, besideRoom, TGive::First);
  if (total(last) + beside <= room) return;
  // The last column (a problem, an outcome, the folders of a run: each says most when whole)
  // goes under its row before a name is cut.
  lastBelow_ = true;
  shrink(last, room, TGive::First);
  shrink(last, room, TGive::Last);
  widths_[last] = room > Indent() ? room - Indent() : 1;
}

std::size_t TTerminalTable::Indent() const { return widths_[0] + GapBefore(1); }

void TTerminalTable::AppendHeading(std::string& out) const {
  const std::size_t shown = lastBelow_ ? columns_.size() - 1 : columns_.size();
  for (std::size_t c = 0; c < shown; ++c) {
    // The arrow stands in the heading too: it says which way the names go.
    if (columns_[c].ArrowBefore) out += Arrow();
    else out.append(GapBefore(c), ' ');
    const std::string heading = FitMiddle(columns_[c].Heading, widths_[c], "");
    const std::size_t used = DisplayWidth(heading);
    if (columns_[c].Align == TAlign::Right) Pad(out, used, widths_[c]);
    out += heading;
    if (columns_[c].Align == TAlign::Left && c + 1 < shown) Pad(out, used, widths_[c]);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

void TTerminalTable::AppendRow(std::string& out, const std::vector<std::string_view>& cells,
                               bool marked) const {
  const std::string_view ellipsis = style_.Unicode ? kEllipsis : "...";
  std::string cell;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const bool last = c + 1 == columns_.size();
    if (last && lastBelow_) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      if (c >= cells.size() || cells[c].empty()) break;
      out += '\n';
      out.append(Indent(), ' ');
    } else if (c > 0) {
      if (columns_[c].ArrowBefore) out += Arrow();
      else if (!(last && (c >= cells.size() || cells[c].empty()))) out += "  ";
    }
    cell.clear();
    if (c < cells.size()) AppendTableCell(cell, cells[c]);
    if (last && marked && !cell.empty()) {
      const std::string fitted =
          FitMiddle(cell, widths_[c] - std::min(widths_[c], kMark.size()), ellipsis);
      if (style_.Colour) out += kRed;
      out += kMark;
      out += fitted;
      if (style_.Colour) out += kPlain;
      continue;
    }
    const std::string fitted = FitMiddle(cell, widths_[c], ellipsis);
    const std::size_t used = DisplayWidth(fitted);
    if (columns_[c].Align == TAlign::Right) Pad(out, used, widths_[c]);
    out += fitted;
    if (columns_[c].Align == TAlign::Left && !last) Pad(out, used, widths_[c]);
  }
  // No blanks at a line's end.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

}  // namespace sequora
