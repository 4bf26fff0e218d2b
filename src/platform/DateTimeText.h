// DateTimeText: a local time as the user's short date, then a blank and the long time unless it
// is exactly midnight.
#pragma once

#include <cstdint>
#include <string>

#include "platform/LocalTime.h"

namespace sequora::platform {

std::string FormatDateTime(const TLocalTime& time);

// ISO 8601 without zone: "2026-12-15T09:30:00"; the year has at least four digits, and a year
// before 0 a leading '-'.
std::string FormatIsoDateTime(const TLocalTime& time);

// The same with the local time's offset from UTC, which `unixSeconds` (the same moment as
// seconds since 1970, UTC) tells: "2026-12-15T09:30:00+01:00", "...Z" for UTC itself.
std::string FormatIsoDateTimeWithOffset(const TLocalTime& time, std::int64_t unixSeconds);

}  // namespace sequora::platform
