// platform_text_test: a local time as the user's date and time text and as ISO text, whole
// numbers with the user's digit grouping, and the UTF-16 conversion at the Windows boundary.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DateTimeText.h"
#include "platform/NumberText.h"

#ifdef _WIN32
#include <windows.h>

#include "base/Utf16.h"
#endif

namespace sequora::platform {
namespace {

TEST(DateTimeTextTest, ShortDateThenLongTimeUnlessMidnight) {
#ifdef _WIN32
  // The user's formats belong to Wine's (or the machine's) locale: compare with the system's
  // own pieces and check the midnight rule exactly.
  auto date = [](const SYSTEMTIME& st) {
    wchar_t text[128];
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr);
    return Narrow(text);
  };
  auto clock = [](const SYSTEMTIME& st) {
    wchar_t text[128];
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, text, 128);
    return Narrow(text);
  };
  const SYSTEMTIME morning{2026, 12, 2, 15, 9, 30, 0, 0};
  const SYSTEMTIME midnight{2026, 12, 2, 15, 0, 0, 0, 0};
  EXPECT_EQ(FormatDateTime({2026, 12, 15, 9, 30, 0}), date(morning) + " " + clock(morning));
  EXPECT_EQ(FormatDateTime({2026, 12, 15, 0, 0, 0}), date(midnight));
  EXPECT_NE(FormatDateTime({2026, 12, 15, 0, 0, 1}), date(midnight));
  // Outside the years the system's formats take, the text is ISO-like.
  EXPECT_EQ(FormatDateTime({1500, 1, 2, 3, 4, 5}), "1500-01-02 03:04:05");
  EXPECT_EQ(FormatDateTime({1500, 1, 2, 0, 0, 0}), "1500-01-02");
#else
  const std::string saved = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, "C");
  const std::pair<TLocalTime, const char*> cases[] = {
      {{2026, 12, 15, 9, 30, 0}, "12/15/26 09:30:00"},
      {{2026, 12, 15, 0, 0, 0}, "12/15/26"},
      {{2026, 12, 15, 0, 0, 1}, "12/15/26 00:00:01"},
      {{1975, 6, 15, 23, 59, 59}, "06/15/75 23:59:59"},
      {{1969, 12, 31, 12, 0, 0}, "12/31/69 12:00:00"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatDateTime(time), text);
  std::setlocale(LC_TIME, saved.c_str());
#endif
}

TEST(DateTimeTextTest, IsoTextKeepsFourDigitsAndTheSign) {
  const std::pair<TLocalTime, const char*> cases[] = {
      {{2026, 12, 15, 9, 30, 0}, "2026-12-15T09:30:00"},
      {{5, 1, 2, 3, 4, 5}, "0005-01-02T03:04:05"},
      {{-44, 3, 15, 12, 0, 0}, "-0044-03-15T12:00:00"},
      {{10000, 1, 1, 0, 0, 0}, "10000-01-01T00:00:00"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatIsoDateTime(time), text);
}

// Digits are grouped from the right by the locale's sizes, the last size repeating, and a size
// of 0 leaving the digits to its left together.
TEST(NumberTextTest, DigitsAreGroupedByTheLocalesSizes) {
  const TDigitGrouping english{",", {3}};
  const TDigitGrouping indian{",", {3, 2}};
  const TDigitGrouping once{".", {3, 0}};
  const TDigitGrouping none{",", {}};
  const TDigitGrouping zero{",", {0}};
  const TDigitGrouping narrowSpace{"\xE2\x80\xAF", {3}};
  const struct {
    std::uint64_t Value;
    const TDigitGrouping& Grouping;
    const char* Text;
  } cases[] = {
      {0, english, "0"},
      {999, english, "999"},
      {1000, english, "1,000"},
      {5000, english, "5,000"},
      {1234567, english, "1,234,567"},
      {UINT64_MAX, english, "18,446,744,073,709,551,615"},
      {123, indian, "123"},
      {12345, indian, "12,345"},
      {1234567, indian, "12,34,567"},
      {123456789, indian, "12,34,56,789"},
      {123456789, once, "123456.789"},
      {1234567, none, "1234567"},
      {1234567, zero, "1234567"},
      {5000, narrowSpace,
       "5\xE2\x80\xAF"
       "000"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.Value, c.Grouping), c.Text) << c.Value;
}

// The sizes as Windows and the C library state them come to the same rule.
TEST(NumberTextTest, LocalesStateTheirSizesInTwoForms) {
  using Sizes = std::vector<int>;
  const std::pair<const char*, Sizes> windows[] = {
      {"3;0", {3}}, {"3;2;0", {3, 2}}, {"3", {3, 0}}, {"0;0", {0}}, {"", {}},
  };
  for (const auto& [text, sizes] : windows) EXPECT_EQ(GroupSizesOfWindowsForm(text), sizes) << text;
  const std::string noMore{'\3', static_cast<char>(CHAR_MAX)};
  const std::pair<std::string_view, Sizes> c[] = {
      {"\3", {3}},
      {"\3\2", {3, 2}},
      {noMore, {3, 0}},
      {"\3\xff", {3, 0}},  // negative where char has a sign, CHAR_MAX where it has none
      {std::string_view("\3\0\2", 3), {3}},
      {"", {}},
  };
  for (const auto& [text, sizes] : c) EXPECT_EQ(GroupSizesOfCForm(text), sizes);
}

// The user's own grouping. On Windows the system's own number format of the user's locale (up to
// its decimal separator), for numbers of one group: Wine 8's own format (the locale's "3;0") does
// not repeat the group. A POSIX program without a locale of the user's groups as English.
TEST(NumberTextTest, UsersGroupingIsTheLocales) {
#ifdef _WIN32
  for (const wchar_t* digits : {L"7", L"5000", L"123456"}) {
    wchar_t text[64] = {};
    ASSERT_GT(GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, digits, nullptr, text, 64), 0);
    wchar_t decimal[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
    std::wstring whole = text;
    whole = whole.substr(0, whole.find(decimal));
    EXPECT_EQ(GroupedNumber(std::stoull(digits)), Narrow(whole));
  }
#else
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
    if (!std::setlocale(LC_NUMERIC, locale)) continue;
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567") << locale;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
#endif
}

#ifdef _WIN32
TEST(Utf16Test, RoundTripsAndReplacesInvalidBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg",
       "caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg"},  // beyond the BMP too
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"x\xC3", "x\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(Narrow(Widen(in)), out) << testing::PrintToString(in);
  EXPECT_EQ(Widen("\xF0\x9F\x93\xB7").size(), 2u);
}
#endif

}  // namespace
}  // namespace sequora::platform
