// Placement: kept window bounds checked against the monitors' work areas.
#include "ui/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sequora::ui {

namespace {

// Fits remembered window bounds to the monitors attached now. MonitorWorkAreas collects the usable
// rectangles through this callback, and PlaceOnScreen compares the bounds with each, one axis at a
// time, as half-open spans. The first overlap ends the search with the place unchanged; otherwise
// the nearest area wins and the bounds are shrunk and moved into it.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcWork);
  }
  return TRUE;
}

// Edges in 64 bits: a kept left edge plus a kept width may lie beyond 32 bits.
struct TSpan {
  std::int64_t Low, High;  // High is past the end
};

// How far apart two spans are; 0 when they overlap.
std::int64_t Gap(TSpan a, TSpan b) {
  // Spans that merely touch have a gap of 0 yet do not overlap: 0..100 and 100..200 share no
  // pixel.
  if (a.High <= b.Low) return b.Low - a.High;
  if (b.High <= a.Low) return a.Low - b.High;
  return 0;
}

bool Overlap(TSpan a, TSpan b) { return a.Low < b.High && b.Low < a.High; }

int ClampInto(std::int64_t low, std::int64_t size, const TSpan& area) {
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. For low 2500, size 800 and an area of 0..1920 the limit is 1120, so the result is
  // 1120.
  return static_cast<int>(std::clamp(low, area.Low, std::max(area.Low, area.High - size)));
}

}  // namespace

std::vector<RECT> MonitorWorkAreas() {
  std::vector<RECT> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

TWindowBounds PlaceOnScreen(const TWindowBounds& kept, SIZE minimum,
                            const std::vector<RECT>& workAreas) {
  TWindowBounds place = kept;
  place.Width = std::max<int>(place.Width, minimum.cx);
  place.Height = std::max<int>(place.Height, minimum.cy);
  const TSpan across{place.Left, std::int64_t{place.Left} + place.Width};
  const TSpan down{place.Top, std::int64_t{place.Top} + place.Height};

  const RECT* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const RECT& area : workAreas) {
    const TSpan areaAcross{area.left, area.right}, areaDown{area.top, area.bottom};
    if (Overlap(across, areaAcross) && Overlap(down, areaDown)) return place;
    const double dx = static_cast<double>(Gap(across, areaAcross));
    const double dy = static_cast<double>(Gap(down, areaDown));
    // The squared distance ranks areas just as the true one would. It is a double because the
    // square of a gap near 2^32 would overflow 64-bit integers.
    const double distance = dx * dx + dy * dy;
    // On a tie the area listed first is kept.
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &area;
    }
  }
  if (nearest == nullptr) return place;

  const TSpan areaAcross{nearest->left, nearest->right}, areaDown{nearest->top, nearest->bottom};
  // The size is lowered before the place is clamped, because ClampInto works from the final size.
  place.Width =
      static_cast<int>(std::min<std::int64_t>(place.Width, areaAcross.High - areaAcross.Low));
  place.Height =
      static_cast<int>(std::min<std::int64_t>(place.Height, areaDown.High - areaDown.Low));
  place.Left = ClampInto(place.Left, place.Width, areaAcross);
  place.Top = ClampInto(place.Top, place.Height, areaDown);
  return place;
}

}  // namespace sequora::ui
