// IsoDateTime: a local time as "YYYY-MM-DDTHH:MM:SS", the same on every platform.
#include <algorithm>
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

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::string FormatIsoDateTimeWithOffset(const TLocalTime& time, std::int64_t unixSeconds) {
  const std::int64_t wall = DaysFromCivil(time.Year, time.Month, time.Day) * 86400 +
                            time.Hour * 3600 + time.Minute * 60 + time.Second;
  const std::int64_t offset = (wall - unixSeconds) / 60;  // minutes east of UTC
  std::string text = FormatIsoDateTime(time);
  if (offset == 0) return text + "Z";
  // Offsets are within a day; the digits are written by hand, two for hours and for minutes.
  const int minutes = static_cast<int>(std::min<std::int64_t>(std::llabs(offset), 99 * 60 + 59));
  const int hours = minutes / 60, rest = minutes % 60;
  text += offset < 0 ? '-' : '+';
  text += static_cast<char>('0' + hours / 10);
  text += static_cast<char>('0' + hours % 10);
  text += ':';
  text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  return text;
}

}  // namespace sequora::platform
