// The CLI's texts for people: the progress line and the table for a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Progress.h"
#include "cli/TerminalTable.h"

namespace sequora {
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

TEST(TerminalTableTest, LinesUpTheNamesAndMarksProblems) {
  const TTerminalTable table(12, CellWidth("Holiday.jpg"), false);
  std::string out;
  table.AppendHeading(out, "Problem");
  table.AppendRow(out, 0, "a.txt", "1.txt", "", false);
  table.AppendRow(out, 11, "Holiday.jpg", "2.jpg", "Invalid filename", true);
  EXPECT_EQ(out,
            " #  Old name      New name  Problem\n"
            " 0  a.txt       \xE2\x86\x92 1.txt\n"
            "11  Holiday.jpg \xE2\x86\x92 2.jpg  ! Invalid filename\n");

  // Colour only around the problem; names that could steer the terminal are shown escaped.
  const TTerminalTable coloured(1, 8, true);
  out.clear();
  coloured.AppendRow(out, 0,
                     "x\xC2\x9B"
                     "31m",
                     "y", "File exists", true);
  EXPECT_EQ(out, "0  x<U+009B>31m \xE2\x86\x92 y  \x1B[31m! File exists\x1B[0m\n");
}

}  // namespace
}  // namespace sequora
