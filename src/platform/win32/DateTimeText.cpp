// DateTimeText (Win32): the user's short date and long time formats of a local time.
#include "platform/DateTimeText.h"

#include <windows.h>

#include "base/Utf16.h"

namespace sequora::platform {
namespace {

// Day of the week (0 = Sunday) of a Gregorian date; the formats may show it.
WORD WeekDay(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int m = month > 2 ? month - 3 : month + 9;
  const long long days = 365LL * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
  return static_cast<WORD>((days + 3) %
                           7);  // day 0 of this count, 1 March of year 0, was a Wednesday
}

std::wstring DatePart(const SYSTEMTIME& time) {
  wchar_t text[128];
  const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text,
                                     static_cast<int>(std::size(text)), nullptr);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length - 1)) : std::wstring();
}

std::wstring TimePart(const SYSTEMTIME& time) {
  wchar_t text[128];
  const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text,
                                     static_cast<int>(std::size(text)));
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length - 1)) : std::wstring();
}

}  // namespace

std::string FormatDateTime(const TLocalTime& time) {
  const bool midnight = time.Hour == 0 && time.Minute == 0 && time.Second == 0;
  // SYSTEMTIME covers the years 1601 to 30827; outside them, and if the formats fail, the
  // text is ISO-like, still following the midnight rule.
  if (time.Year >= 1601 && time.Year <= 30827) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(time.Year);
    st.wMonth = static_cast<WORD>(time.Month);
    st.wDay = static_cast<WORD>(time.Day);
    st.wDayOfWeek = WeekDay(time.Year, time.Month, time.Day);
    st.wHour = static_cast<WORD>(time.Hour);
    st.wMinute = static_cast<WORD>(time.Minute);
    st.wSecond = static_cast<WORD>(time.Second);
    std::wstring text = DatePart(st);
    if (!text.empty()) {
      if (!midnight) {
        const std::wstring clock = TimePart(st);
        if (!clock.empty()) text += L' ' + clock;
      }
      return Narrow(text);
    }
  }
  std::string text = FormatIsoDateTime(time);
  const std::size_t clockStart = text.find('T');
  if (midnight) text.resize(clockStart);
  else text[clockStart] = ' ';
  return text;
}

}  // namespace sequora::platform
