// IsoDateTime: a local time as "YYYY-MM-DDTHH:MM:SS", the same on every platform.
#include <cstdio>
#include <cstdlib>

#include "platform/DateTimeText.h"

namespace sequora::platform {

std::string FormatIsoDateTime(const TLocalTime& time) {
  // The year keeps at least four digits; a year before 0 gets a leading '-', as ISO 8601's
  // expanded years do.
  char text[64];
  const long long year = time.Year;
  std::snprintf(text, sizeof text, "%s%04lld-%02d-%02dT%02d:%02d:%02d", year < 0 ? "-" : "",
                std::llabs(year), time.Month, time.Day, time.Hour, time.Minute, time.Second);
  return text;
}

}  // namespace sequora::platform
