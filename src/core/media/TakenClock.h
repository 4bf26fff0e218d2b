// TakenClock: the moment a photo or video was taken as one number that orders such moments,
// read from the texts EXIF keeps it in, and written as ISO 8601 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"

namespace sequora {

struct TTakenTime {
  // Microseconds since 1970-01-01 00:00 of the clock the moment is told by: for a photo, the
  // camera's clock as it recorded the shot (the local time where it was taken, OffsetMinutes
  // east of UTC where the file says); for a video, UTC (Utc) until the list tells it in the
  // local time. Photos of two cameras set to the same place's time so compare as taken.
  std::int64_t ClockMicros = 0;
  std::int16_t OffsetMinutes = 0;
  std::uint8_t FractionDigits = 0;  // the digits of a second the file gave, 0 to 6
  bool HasOffset = false;
  bool Utc = false;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (negative before it).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
// Microseconds since 1970-01-01 00:00 of a clock that shows `time` and `micros` more.
std::int64_t ClockMicrosOf(const platform::TLocalTime& time, std::int32_t micros = 0);
// The clock's time of such a number, to the second (rounded down).
platform::TLocalTime ClockTimeOf(std::int64_t clockMicros);

// EXIF's date text "YYYY:MM:DD HH:MM:SS" (any non-digit between the fields, more after them);
// none for the blank or zero date cameras write when their clock was not set, and for a text
// that is not a date of years 1 to 9999.
std::optional<TTakenTime> ParseExifDateTime(std::string_view text);
// The time with SubSecTimeOriginal's fraction: the digits of a second ("25" is 0.25 s), blanks
// before them allowed, at most 6 of them used; the time as it was when there are none.
TTakenTime WithExifSubSeconds(TTakenTime taken, std::string_view text);
// The time with OffsetTimeOriginal's offset: "+02:00", "-05:30"; the time as it was for any
// other text.
TTakenTime WithExifOffset(TTakenTime taken, std::string_view text);

// "2026-07-12T14:35:01", with the fraction the file gave (".25") and the offset when known
// ("+02:00"; "Z" for a time still in UTC).
std::string FormatTakenTime(const TTakenTime& taken);

}  // namespace sequora
