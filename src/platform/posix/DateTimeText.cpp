// DateTimeText (POSIX): the LC_TIME locale's date ("%x") and time ("%X") of a local time.
#include "platform/DateTimeText.h"

#include <clocale>
#include <ctime>

namespace sequora::platform {
namespace {

// Day of the week (0 = Sunday) of a proleptic Gregorian date, for locales whose date shows it.
int WeekDay(int year, int month, int day) {
  const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const int m = month > 2 ? month - 3 : month + 9;
  const long long dayOfYear = (153 * m + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = era * 146097 + dayOfEra - 719468;  // days since 1970-01-01, a Thursday
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

std::string Strftime(const char* format, const std::tm& tm) {
  char text[256];
  const std::size_t length = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, length);
}

// Files listed together mostly share their day and often their second, so the last date and
// time texts are kept for the locale they were made in.
struct LastTexts {
  std::string locale;
  TLocalTime time{-1, -1, -1, -1, -1, -1};
  std::string text;
};

std::string Uncached(const TLocalTime& time);

}  // namespace

std::string FormatDateTime(const TLocalTime& time) {
  thread_local LastTexts last;
  const char* locale = std::setlocale(LC_TIME, nullptr);
  if (!(last.time == time) || locale == nullptr || last.locale != locale) {
    last.text = Uncached(time);
    last.time = time;
    last.locale = locale ? locale : "";
  }
  return last.text;
}

namespace {

std::string Uncached(const TLocalTime& time) {
  std::tm tm{};
  tm.tm_year = time.Year - 1900;
  tm.tm_mon = time.Month - 1;
  tm.tm_mday = time.Day;
  tm.tm_hour = time.Hour;
  tm.tm_min = time.Minute;
  tm.tm_sec = time.Second;
  tm.tm_wday = WeekDay(time.Year, time.Month, time.Day);
  tm.tm_isdst = -1;

  const bool midnight = time.Hour == 0 && time.Minute == 0 && time.Second == 0;
  std::string text = Strftime("%x", tm);
  if (text.empty()) {
    // A locale without a date format: ISO text, keeping the midnight rule.
    text = FormatIsoDateTime(time);
    const std::size_t clockStart = text.find('T');
    if (midnight) text.resize(clockStart);
    else text[clockStart] = ' ';
    return text;
  }
  if (!midnight) {
    const std::string clock = Strftime("%X", tm);
    if (!clock.empty()) text += ' ' + clock;
  }
  return text;
}

}  // namespace

}  // namespace sequora::platform
