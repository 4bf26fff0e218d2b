// Placement: where a window opens whose place and size were kept from an earlier run, on the
// monitors there are now.
#pragma once

#include <windows.h>

#include <vector>

namespace sequora::ui {

// A window's outer place and size in the screen's pixels.
struct TWindowBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// The work areas (without taskbars) of the monitors attached now.
std::vector<RECT> MonitorWorkAreas();

// The bounds a window opens with, given its kept bounds and the monitors' work areas. The size
// is raised to `minimum`. Bounds that meet a work area stay exactly where they are; bounds off
// every work area (a monitor unplugged, a resolution shrunk) move onto the nearest one, as
// little as it takes, the size lowered to fit it. With no work areas the place stays.
TWindowBounds PlaceOnScreen(const TWindowBounds& kept, SIZE minimum,
                            const std::vector<RECT>& workAreas);

}  // namespace sequora::ui
