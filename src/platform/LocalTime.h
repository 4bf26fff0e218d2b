// LocalTime: a wall-clock time in the user's time zone, as the file facts and the texts use it.
#pragma once

namespace sequora::platform {

// To the second; any year.
struct TLocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  bool operator==(const TLocalTime&) const = default;
};

}  // namespace sequora::platform
