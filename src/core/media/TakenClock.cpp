// TakenClock: civil dates as day numbers, EXIF's date texts, and the ISO text of a moment.
#include "core/media/TakenClock.h"

#include <cstdio>

namespace sequora {
namespace {

// Converts between calendar fields and one signed microsecond count, the form in which taken times
// are built, refined and printed. ParseExifDateTime validates a text and makes the count through
// ClockMicrosOf and DaysFromCivil; WithExifSubSeconds and WithExifOffset each return an amended
// copy; FormatTakenTime goes back through ClockTimeOf. A UTC offset travels beside the count and
// never shifts it.
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number the digits text[at, at + count) write; -1 when one of them is no digit.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

unsigned DaysInMonth(int year, int month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down for a positive b, where plain division rounds toward zero: -1 microsecond belongs to
// second -1, not second 0. Times before 1970 depend on this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

// The day count of Howard Hinnant's algorithm: years begin in March, so that the leap day is
// the last day of a year, and eras of 400 years repeat exactly.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  // Lowering a negative year by 399 makes the truncating division round down: year -1 gives era -1
  // and yearOfEra 399, so yearOfEra stays in 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // March is month 0 here, and (153 * m + 2) / 5 is the number of days before month m. For 12
  // July, m is 4, which gives 122, and the day of the year is 122 + 12 - 1 = 133.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 146097 is the number of days in 400 years; 719468 is the number from 0000-03-01 to 1970-01-01,
  // which makes the latter day 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::int64_t ClockMicrosOf(const platform::TLocalTime& time, std::int32_t micros) {
  const std::int64_t days =
      DaysFromCivil(time.Year, static_cast<unsigned>(time.Month), static_cast<unsigned>(time.Day));
  const std::int64_t seconds = days * 86400 + time.Hour * 3600 + time.Minute * 60 + time.Second;
  return seconds * kMicrosPerSecond + micros;
}

platform::TLocalTime ClockTimeOf(std::int64_t clockMicros) {
  const std::int64_t days = FloorDiv(clockMicros, kMicrosPerDay);
  const std::int64_t secondOfDay = (clockMicros - days * kMicrosPerDay) / kMicrosPerSecond;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The inverse of the month formula in DaysFromCivil: day 133 gives (665 + 2) / 153 = 4, which is
  // July, and then 133 - 122 + 1 = 12.
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  return {static_cast<int>(year),
          static_cast<int>(month),
          static_cast<int>(day),
          static_cast<int>(secondOfDay / 3600),
          static_cast<int>(secondOfDay / 60 % 60),
          static_cast<int>(secondOfDay % 60)};
}

std::optional<TTakenTime> ParseExifDateTime(std::string_view text) {
  // DigitsAt does not check bounds, so the text must reach the last digit of the seconds before
  // any field is read.
  if (text.size() < 19) return std::nullopt;
  const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
  const int hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
  const int second = DigitsAt(text, 17, 2);
  for (const std::size_t at : {4, 7, 10, 13, 16}) {
    if (IsDigit(text[at])) return std::nullopt;
  }
  // The -1 of an unreadable field fails the lower limits, and so does a date of zeros. The month
  // is tested before DaysInMonth, which uses it as an array index.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > DaysInMonth(year, month) || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  TTakenTime taken;
  taken.ClockMicros = ClockMicrosOf({year, month, day, hour, minute, second});
  return taken;
}

TTakenTime WithExifSubSeconds(TTakenTime taken, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  std::int32_t micros = 0;
  std::uint8_t digits = 0;
  for (; at < text.size() && IsDigit(text[at]) && digits < 6; ++at, ++digits)
    micros = micros * 10 + (text[at] - '0');
  if (digits == 0) return taken;
  // Scales the digits to microseconds: "25" becomes 250000. FractionDigits keeps the 2, so that
  // FormatTakenTime writes no more digits than were given.
  for (std::uint8_t d = digits; d < 6; ++d) micros *= 10;
  // The fraction replaces one already in the time instead of adding to it, so applying a text
  // twice changes nothing.
  taken.ClockMicros = FloorDiv(taken.ClockMicros, kMicrosPerSecond) * kMicrosPerSecond + micros;
  taken.FractionDigits = digits;
  return taken;
}

TTakenTime WithExifOffset(TTakenTime taken, std::string_view text) {
  if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return taken;
  const int hours = DigitsAt(text, 1, 2), minutes = DigitsAt(text, 4, 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return taken;
  const int offset = hours * 60 + minutes;
  taken.OffsetMinutes = static_cast<std::int16_t>(text[0] == '-' ? -offset : offset);
  taken.HasOffset = true;
  return taken;
}

std::string FormatTakenTime(const TTakenTime& taken) {
  const platform::TLocalTime t = ClockTimeOf(taken.ClockMicros);
  char text[48];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month,
                             t.Day, t.Hour, t.Minute, t.Second);
  std::string iso(text, static_cast<std::size_t>(length));
  if (taken.FractionDigits > 0) {
    // Rounding down keeps the fraction from 0 to 999999 for times before 1970 too, and matches the
    // second ClockTimeOf chose.
    const std::int64_t micros =
        taken.ClockMicros - FloorDiv(taken.ClockMicros, kMicrosPerSecond) * kMicrosPerSecond;
    std::snprintf(text, sizeof text, ".%06lld", static_cast<long long>(micros));
    // The point and the first FractionDigits digits are kept: 250000 with 2 digits is printed as
    // ".250000" and appended as ".25".
    iso.append(text, 1u + taken.FractionDigits);
  }
  if (taken.Utc) {
    iso += 'Z';
  } else if (taken.HasOffset) {
    // The sign is written apart, since both / and % of a negative offset would be negative: -330
    // gives 330, then 5 and 30, so "-05:30".
    const int offset = taken.OffsetMinutes < 0 ? -taken.OffsetMinutes : taken.OffsetMinutes;
    length = std::snprintf(text, sizeof text, "%c%02d:%02d", taken.OffsetMinutes < 0 ? '-' : '+',
                           offset / 60, offset % 60);
    iso.append(text, static_cast<std::size_t>(length));
  }
  return iso;
}

}  // namespace sequora
