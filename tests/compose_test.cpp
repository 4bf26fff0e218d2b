// Tests of field integer reading and new-name composition.
#include <gtest/gtest.h>

#include <climits>

#include "core/names/Compose.h"
#include "core/names/FieldInt.h"

namespace sequora::test {
namespace {

TEST(FieldToInt, ReadsWellFormedAndMalformedTexts) {
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"12a", 12},
      {"-12a", 12},
      {"-", 0},
      {"-5", -5},
      {"+5", 5},
      {"007", 7},
      {"1.5", 1},
      {"$1F", 31},
      {"5 ", 5},
      {"  42", 42},
      {"x10", 16},
      {"X1f", 31},
      {"0x1A", 26},
      {"0X10", 16},
      {"-$1F", 0},
      {"-0x10", 0},
      {"abc", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},
      {"-2147483648", INT_MIN},
      {"$FFFFFFFF", -1},
      {"99999999999", 999999999},
      {"$123456789", 0x12345678},
      {"\t5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DigitCount, CountsSignedDecimalCharacters) {
  EXPECT_EQ(DigitCount(0), 1);
  EXPECT_EQ(DigitCount(-5), 2);
  EXPECT_EQ(DigitCount(100), 3);
  EXPECT_EQ(DigitCount(INT_MIN), 11);
}

TNamingOptions Options(const char* start, const char* count, const char* pad, const char* ofText,
                       const char* sep, const char* base, bool lower, TSpacesState spaces) {
  return {start, count, pad, ofText, sep, base, lower, spaces};
}

constexpr auto kKeep = TSpacesState::Checked;
constexpr auto kRemove = TSpacesState::Unchecked;
constexpr auto kUnderscore = TSpacesState::Grayed;

// The three rows, in sorted order: "Beach Photo.JPG", "cat.txt", "notes".
struct ThreeRowCase {
  TNamingOptions options;
  const char* expected[3];
};

TEST(ComposeNewName, WorkedExamplesOverThreeRows) {
  const char* oldNames[] = {"Beach Photo.JPG", "cat.txt", "notes"};
  const ThreeRowCase cases[] = {
      {Options("1", "3", "0", " of ", " - ", "Unknown", true, kUnderscore),
       {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
      {Options("1", "0", "3", " of ", "-", "Holiday", true, kKeep),
       {"001-Holiday.jpg", "002-Holiday.txt", "003-Holiday"}},
      {Options("9", "3", "0", " of ", " ", "", false, kRemove),
       {"09of11BeachPhoto.JPG", "10of11cat.txt", "11of11notes"}},
      {Options("0", "0", "1", " of ", "_", "   ", true, kKeep), {"0.jpg", "1.txt", "2"}},
      {Options("1", "0", "2", " of ", "_", "  My  Trip ", false, kRemove),
       {"01_MyTrip.JPG", "02_MyTrip.txt", "03_MyTrip"}},
      {Options("1", "10", "0", "/", "_", "Trip", false, kKeep),
       {"1/10_Trip.JPG", "2/10_Trip.txt", "3/10_Trip"}},
      {Options("1", "0", "0", " of ", "_", "", false, kUnderscore),
       {"1_Beach_Photo.JPG", "2_cat.txt", "3_notes"}},
      // Count larger than the row count: the width follows the rows, not the total.
      {Options("1", "100", "0", " of ", "-", "x", false, kKeep),
       {"1 of 100-x.JPG", "2 of 100-x.txt", "3 of 100-x"}},
      // Count 0: no Of Text and no total, whatever the Of Text holds.
      {Options("1", "0", "0", "OF", "-", "x", false, kKeep), {"1-x.JPG", "2-x.txt", "3-x"}},
      // A typed Zero pad of -2 pads nothing; a typed Start at of -5 pads in front of the sign.
      {Options("1", "0", "-2", "", "-", "x", false, kKeep), {"1-x.JPG", "2-x.txt", "3-x"}},
      {Options("-5", "0", "3", "", "-", "x", false, kKeep), {"0-5-x.JPG", "0-4-x.txt", "0-3-x"}},
      // An emptied Start at reads as 0.
      {Options("", "0", "0", "", "-", "x", false, kKeep), {"0-x.JPG", "1-x.txt", "2-x"}},
      // Blanks of the Of Text, the separator and the body all go when spaces are unchecked.
      {Options("1", "3", "0", " of ", " - ", "", true, kRemove),
       {"1of3-BeachPhoto.jpg", "2of3-cat.txt", "3of3-notes"}},
  };
  for (const ThreeRowCase& c : cases) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ComposeNewName(c.options, 3, i, oldNames[i]), c.expected[i])
          << "row " << i << ", base \"" << c.options.BaseName << "\"";
    }
  }
}

TEST(ComposeNewName, UnusualExtensions) {
  const auto options = Options("1", "0", "0", "", "-", "", true, kKeep);
  struct Case {
    const char* oldName;
    const char* expected;
  } cases[] = {
      {".profile", "1-.profile"},   {"archive.TAR.GZ", "1-archive.TAR.gz"},
      {"readme.", "1-readme."},     {"", "1-"},  // a folder path that ended in a separator
      {"PHOTO.ÉTÉ", "1-PHOTO.ÉtÉ"},              // only A to Z are lowered
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeNewName(options, 1, 0, c.oldName), c.expected);
}

TEST(ComposeNewName, AutomaticWidthFollowsLastRowNumber) {
  const auto options = Options("0", "0", "0", "", "", "   ", false, kKeep);
  EXPECT_EQ(ComposeNewName(options, 10, 0, "a"), "0");
  EXPECT_EQ(ComposeNewName(options, 10, 9, "a"), "9");
  EXPECT_EQ(ComposeNewName(options, 11, 0, "a"), "00");
  EXPECT_EQ(ComposeNewName(options, 11, 10, "a"), "10");
}

TEST(ComposeNewName, HugePadWidthIsCappedAtLongestFileName) {
  const auto options = Options("1", "0", "2000000000", "", "", "   ", false, kKeep);
  const std::string name = ComposeNewName(options, 1, 0, "a.txt");
  EXPECT_EQ(name, std::string(254, '0') + "1.txt");
}

TEST(ComposeNewName, NumbersWrapAt32Bits) {
  const auto options = Options("2147483647", "2", "0", "/", "", "   ", false, kKeep);
  EXPECT_EQ(ComposeNewName(options, 2, 1, "a"), "-2147483648/-2147483648");
}

TEST(ComposeNewName, OnlyBlankCharacterIsTreated) {
  const auto options = Options("1", "0", "0", "", "\t", "a b", false, kUnderscore);
  EXPECT_EQ(ComposeNewName(options, 1, 0, "x y.t t"), "1\ta_b.t_t");
}

TEST(ComposeNewName, NumberAtTheEndStandsBeforeTheExtension) {
  const char* oldNames[] = {"Beach Photo.JPG", "cat.txt", "notes"};
  const ThreeRowCase cases[] = {
      {Options("1", "0", "3", " of ", " ", "Holiday", true, kKeep),
       {"Holiday 001.jpg", "Holiday 002.txt", "Holiday 003"}},
      {Options("1", "3", "0", " of ", " - ", "", true, kUnderscore),
       {"Beach_Photo_-_1_of_3.jpg", "cat_-_2_of_3.txt", "notes_-_3_of_3"}},
      {Options("9", "0", "0", "", "-", "   ", false, kKeep), {"09.JPG", "10.txt", "11"}},
  };
  for (ThreeRowCase c : cases) {
    c.options.NumberAt = TNumberPlace::End;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ComposeNewName(c.options, 3, i, oldNames[i]), c.expected[i]);
  }
}

// Whatever the options, a name composed with them and composed again with --renumber stays as
// it is: numbering a numbered set again stacks no numbers. (Without a separator, a number and
// the digits of the name it is put on run together; see the next test.)
TEST(ComposeRenumber, ComposedNamesComposeToThemselves) {
  const TNamingOptions optionSets[] = {
      Options("1", "0", "0", " of ", " - ", "", true, kUnderscore),
      Options("1", "12", "0", " of ", " - ", "", true, kUnderscore),
      Options("7", "0", "4", " of ", "-", "", false, kKeep),
      Options("1", "3", "2", "~", "_", "", true, kKeep),
      Options("0", "3", "0", " of ", " = ", "", true, kRemove),
  };
  const char* oldNames[] = {"a b.JPG", "2019 trip.jpg", "12", ".profile", "x-1"};
  for (TNamingOptions options : optionSets) {
    for (const TNumberPlace at : {TNumberPlace::Front, TNumberPlace::End}) {
      options.NumberAt = at;
      for (int i = 0; i < 5; ++i) {
        options.Renumber = false;
        const std::string once = ComposeNewName(options, 5, i, oldNames[i]);
        options.Renumber = true;
        EXPECT_EQ(ComposeNewName(options, 5, i, once), once)
            << oldNames[i] << " -> " << once << (at == TNumberPlace::End ? " (at the end)" : "");
      }
    }
  }
}

TEST(ComposeRenumber, OnlyWhatACompositionPutThereComesOff) {
  constexpr auto kFront = TNumberPlace::Front;
  constexpr auto kEnd = TNumberPlace::End;
  struct Case {
    TNumberPlace at;
    const char* sep;
    const char* ofText;
    TSpacesState spaces;
    const char* body;
    const char* without;
  } cases[] = {
      {kFront, " - ", " of ", kUnderscore, "12_of_40_-_beach", "beach"},
      {kFront, " - ", " of ", kUnderscore, "12_-_beach", "beach"},
      // The blanks as a composition with these options would not have left them.
      {kFront, " - ", " of ", kUnderscore, "12 - beach", "12 - beach"},
      {kFront, " - ", " of ", kKeep, "12 of - beach", "12 of - beach"},
      {kFront, " - ", " of ", kKeep, "beach 7 - x", "beach 7 - x"},
      {kFront, " - ", "", kKeep, "7 - ", ""},
      // Without a separator every leading digit is the number's.
      {kFront, "", "", kKeep, "0042beach", "beach"},
      {kFront, "", "", kKeep, "12019 trip", " trip"},
      {kEnd, " ", " of ", kKeep, "Holiday 3 of 12", "Holiday"},
      {kEnd, " ", " of ", kKeep, "Holiday 003", "Holiday"},
      {kEnd, " ", " of ", kKeep, "Holiday", "Holiday"},
      {kEnd, " ", "", kKeep, "2019", "2019"},  // no separator before the number
      {kEnd, "_", "", kKeep, "_5", ""},
  };
  for (const Case& c : cases) {
    TNamingOptions options = Options("1", "0", "0", c.ofText, c.sep, "", true, c.spaces);
    options.NumberAt = c.at;
    EXPECT_EQ(TComposer(options, 1).WithoutNumber(c.body), c.without) << c.body;
  }
}

#ifndef _WIN32
TEST(ComposeNewName, BackslashAndColonArePartOfAPosixName) {
  const auto options = Options("1", "0", "0", "", "-", "", false, kKeep);
  EXPECT_EQ(ComposeNewName(options, 1, 0, "a.b\\c"), "1-a.b\\c");
  EXPECT_EQ(ExtensionOf("x.y:z"), ".y:z");
}
#endif

}  // namespace
}  // namespace sequora::test
