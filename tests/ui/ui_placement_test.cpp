// Where a window with kept bounds opens, for monitor layouts no test machine has.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "ui/Placement.h"

namespace sequora::test {
namespace {

using ui::MonitorWorkAreas;
using ui::PlaceOnScreen;
using ui::TWindowBounds;

// Puts all four numbers into one string such as "43,30 600x450", so one comparison covers position
// and size and a failure prints both in full.
std::string Text(const TWindowBounds& b) {
  std::ostringstream text;
  text << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
  return text.str();
}

// Takes edges, not a size: Area(1920, 100, 3200, 1124) is 1280 wide and 1024 high.
RECT Area(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

TEST(PlaceOnScreen, VisibleBoundsStayAndOthersMoveOntoTheNearestWorkArea) {
  const SIZE minimum{550, 408};
  // A 1920x1200 monitor with a taskbar at the bottom, and a 1280x1024 monitor to its right.
  const std::vector<RECT> two = {Area(0, 0, 1920, 1160), Area(1920, 100, 3200, 1124)};
  struct Case {
    const char* what;
    TWindowBounds kept;
    std::vector<RECT> areas;
    const char* expected;
  };
  // One visible pixel is enough to stay: left 3199 lies just inside the right edge 3200. Otherwise
  // the window is cut to the nearest area's size and moved just far enough to fit: top 1170
  // becomes 1160 - 450 = 710. Sums like 100 + INT_MAX do not fit in 32 bits. With no areas only
  // the minimum size applies.
  const Case cases[] = {
      {"inside the first", {43, 30, 600, 450}, two, "43,30 600x450"},
      {"across both", {1700, 200, 600, 450}, two, "1700,200 600x450"},
      {"one pixel on the second", {3199, 200, 600, 450}, two, "3199,200 600x450"},
      {"raised to the minimum", {100, 100, 100, 100}, two, "100,100 550x408"},
      {"under the taskbar: onto the work area", {200, 1170, 600, 450}, two, "200,710 600x450"},
      {"right of the second", {3500, 300, 600, 450}, two, "2600,300 600x450"},
      {"above the second, nearer than the first", {2500, -900, 600, 450}, two, "2500,100 600x450"},
      {"above the first", {300, -900, 600, 450}, two, "300,0 600x450"},
      {"a monitor unplugged", {2100, 300, 800, 600}, {Area(0, 0, 1920, 1160)}, "1120,300 800x600"},
      {"larger than the nearest", {-5000, 0, 2500, 1400}, two, "0,0 1920x1160"},
      {"at the ends of the numbers", {INT_MIN, INT_MAX, INT_MAX, INT_MAX}, two, "0,0 1920x1160"},
      {"off to the far left", {INT_MIN, 10, INT_MAX, 500}, two, "0,10 1920x500"},
      {"visible, its right edge past 32 bits",
       {100, 10, INT_MAX, 500},
       two,
       "100,10 2147483647x500"},
      {"no monitors known", {5000, 5000, 100, 100}, {}, "5000,5000 550x408"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(PlaceOnScreen(c.kept, minimum, c.areas)), c.expected) << c.what;
  }
}

// Runs on the real display, so it checks only what holds for any monitor layout.
TEST(PlaceOnScreen, TheDisplayHasWorkAreas) {
  const std::vector<RECT> areas = MonitorWorkAreas();
  // Stops here when the list is empty, since the loop would then pass without checking anything.
  ASSERT_FALSE(areas.empty());
  for (const RECT& area : areas) {
    // Edges are compared only with each other, because a monitor left of or above the primary one
    // has negative coordinates.
    EXPECT_LT(area.left, area.right);
    EXPECT_LT(area.top, area.bottom);
  }
}

}  // namespace
}  // namespace sequora::test
