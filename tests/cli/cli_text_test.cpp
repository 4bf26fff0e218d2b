// The CLI's texts for people: the progress line and the table for a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Progress.h"
#include "cli/TerminalTable.h"

#include <string_view>

namespace sequora::test {
namespace {

TEST(ProgressTextTest, SaysDoneOfTotalTheRateAndTheTimeLeft) {
  struct Case {
    std::size_t done, total;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 100000, 0.7, "Renaming 0 of 100,000"},
      {25000, 100000, 2.5, "Renaming 25,000 of 100,000  10,000/s  0:08 left"},
      {1000, 1000000, 1.0, "Renaming 1,000 of 1,000,000  1,000/s  16:39 left"},
      {100000, 100000, 10.0, "Renaming 100,000 of 100,000  10,000/s"},
      {3000, 0, 1.5, "Renaming 3,000  2,000/s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressText("Renaming", c.done, c.total, c.seconds), c.text);
}

// Quiet for the first half second, at most ten lines a second, erased at the end, and nothing
// at all where it is not shown.
TEST(ProgressLineTest, AppearsLateChangesRarelyAndIsErased) {
  double now = 0;
  std::vector<std::string> written;
  {
    TProgressLine line(
        true, "Planning", [&] { return now; },
        [&](std::string_view text) { written.emplace_back(text); });
    for (int step = 0; step <= 100; ++step) {  // 10 ms apart, one second in all
      now = step * 0.01;
      line.Report(static_cast<std::size_t>(step), 100);
    }
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), 6u);
    EXPECT_EQ(written.front().substr(0, 10), "\rPlanning ");
    EXPECT_EQ(written.front().find('\n'), std::string::npos);
  }
  EXPECT_EQ(written.back().front(), '\r');
  EXPECT_EQ(written.back().find_first_not_of(" \r"), std::string::npos);

  written.clear();
  {
    TProgressLine hidden(
        false, "Planning", [&] { return now; },
        [&](std::string_view text) { written.emplace_back(text); });
    now = 100;
    hidden.Report(1, 2);
  }
  EXPECT_TRUE(written.empty());
}

using TColumn = TTerminalTable::TColumn;
using TAlign = TTerminalTable::TAlign;

std::vector<TColumn> PlanColumns() {
  return {{"#", TAlign::Right, false, 1},
          {"Old name", TAlign::Left, false, 8},
          {"New name", TAlign::Left, true, 8},
          {"Problem", TAlign::Left, false, 10}};
}

// Writes the rows (index, old, new, note; a note marks a problem) after measuring them.
std::string Table(const std::vector<std::vector<std::string_view>>& rows, TTerminalStyle style) {
  TTerminalTable table(PlanColumns(), style);
  for (const auto& row : rows) table.Measure(row);
  table.Fit();
  std::string out;
  table.AppendHeading(out);
  for (const auto& row : rows) table.AppendRow(out, row, !row.back().empty());
  return out;
}

TEST(TerminalTableTest, LinesUpTheNamesAndMarksProblems) {
  const TTerminalStyle plain{80, false, true};
  EXPECT_EQ(Table({{"0", "a.txt", "1.txt", ""}, {"11", "Holiday.jpg", "2.jpg", "Invalid filename"}},
                  plain),
            " #  Old name    \xE2\x86\x92 New name  Problem\n"
            " 0  a.txt       \xE2\x86\x92 1.txt\n"
            "11  Holiday.jpg \xE2\x86\x92 2.jpg     ! Invalid filename\n");

  // Colour only around the problem; names that could steer the terminal are shown escaped.
  const TTerminalStyle colour{80, true, true};
  EXPECT_EQ(Table({{"0",
                    "x\xC2\x9B"
                    "31m",
                    "y", "File exists"}},
                  colour),
            "#  Old name   \xE2\x86\x92 New name  Problem\n"
            "0  x\\u009B31m \xE2\x86\x92 y         \x1B[31m! File exists\x1B[0m\n");

  // Without UTF-8 the arrow and the ellipsis are ASCII; a column with nothing in it takes no
  // room from the names.
  const TTerminalStyle ascii{40, false, false};
  EXPECT_EQ(Table({{"0", "a-rather-long-old-name.txt", "1.txt", ""}}, ascii),
            "#  Old name                 -> New name\n"
            "0  a-rather-lo...d-name.txt -> 1.txt\n");
}

// Wide characters take two columns, marks none; a name is shortened in its middle, never
// splitting a character, to exactly the room it has.
TEST(TerminalTableTest, WidthsAndMiddleEllipsis) {
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth("\xE5\x86\x99\xE7\x9C\x9F"), 4u);  // two CJK ideographs
  EXPECT_EQ(DisplayWidth("\xF0\x9F\x93\xB7"), 2u);          // an emoji (camera)
  EXPECT_EQ(DisplayWidth("e\xCC\x81"), 1u);                 // e and a combining acute
  const struct {
    std::string Text;
    std::size_t Width;
    std::string Fitted;
  } kCases[] = {
      {"short.jpg", 20, "short.jpg"},
      {"holiday-photo-0001.jpg", 11,
       "holid\xE2\x80\xA6"
       "1.jpg"},
      {"\xE5\x86\x99\xE7\x9C\x9F\xE5\x86\x99\xE7\x9C\x9F.jpg", 8,
       "\xE5\x86\x99\xE7\x9C\x9F\xE2\x80\xA6jpg"},
      {"\xE5\x86\x99\xE7\x9C\x9F\xE5\x86\x99\xE7\x9C\x9F.jpg", 7, "\xE5\x86\x99\xE2\x80\xA6.jpg"},
  };
  for (const auto& c : kCases) {
    const std::string fitted = FitMiddle(c.Text, c.Width, "\xE2\x80\xA6");
    EXPECT_EQ(fitted, c.Fitted) << c.Text << " in " << c.Width;
    EXPECT_LE(DisplayWidth(fitted), c.Width);
  }
}

// However narrow the terminal, a line never runs past its width while the columns can shrink.
TEST(TerminalTableTest, LinesFitTheWidth) {
  for (const std::size_t width : {40u, 60u, 160u}) {
    const std::string out = Table({{"0", "a very long old name that goes on and on.jpg",
                                    "1 of 2 - Holiday in the mountains.jpg",
                                    "Name held by another row of the set: use --order safe"},
                                   {"1", "b.jpg", "2 of 2 - Holiday in the mountains.jpg", ""}},
                                  {width, false, true});
    // Where the problem cannot stand whole beside the names, it stands whole under its row.
    if (width == 60u) {
      EXPECT_NE(out.find("\n   ! Name held by another row of the set: use --order safe\n"),
                std::string::npos)
          << out;
    }
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t end = out.find('\n', start);
      EXPECT_LT(DisplayWidth(std::string_view(out).substr(start, end - start)), width) << out;
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace sequora::test
