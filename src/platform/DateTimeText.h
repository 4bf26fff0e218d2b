// DateTimeText: a local time as the user's short date, then a blank and the long time unless it
// is exactly midnight.
#pragma once

#include <string>

#include "platform/LocalTime.h"

namespace sequora::platform {

std::string FormatDateTime(const TLocalTime& time);

// ISO 8601 without zone: "2026-12-15T09:30:00"; the year has at least four digits, and a year
// before 0 a leading '-'.
std::string FormatIsoDateTime(const TLocalTime& time);

}  // namespace sequora::platform
