// JSON and UTF-8 text on their own: the sequences a name's bytes hold, strings written from any
// bytes, and values read back from whole, damaged and hostile text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonCursor.h"
#include "core/json/JsonText.h"
#include "core/json/JsonWriter.h"
#include "core/json/Utf8Text.h"

namespace sequora {
namespace {

using namespace std::string_literals;

// Bytes is a std::string, so Length counts bytes, not characters. Name becomes part of the test's
// name, so it must be unique within the suite and made of letters and digits.
struct TSequenceCase {
  const char* Name;
  std::string Bytes;
  std::size_t Length;  // of the sequence at the first byte; 0 when it is none
};

class Utf8SequenceTest : public testing::TestWithParam<TSequenceCase> {};

// One table drives two functions. The validity check compares Length with the size of the bytes,
// which works because no case is empty or holds more than one sequence. "\xE2\x82" has length 0
// and size 2, so it must be invalid. An empty case would expect 0 == 0, and a case of two good
// sequences would wrongly expect invalid text.
TEST_P(Utf8SequenceTest, LengthAtTheFirstByte) {
  const TSequenceCase& c = GetParam();
  EXPECT_EQ(Utf8SequenceLength(c.Bytes, 0), c.Length);
  EXPECT_EQ(IsValidUtf8(c.Bytes), c.Length == c.Bytes.size());
}

// Several cases sit on both sides of a limit. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be
// U+110000. ED 9F BF is U+D7FF, and ED A0 80 would be the surrogate U+D800. The overlong cases
// spell '/' (0x2F) in two, three and four bytes, so decoding the bits alone is not enough: the
// shortest form is required.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8SequenceTest,
                         testing::Values(TSequenceCase{"Ascii", "a", 1},
                                         TSequenceCase{"TwoBytes", "\xC3\xA9", 2},
                                         TSequenceCase{"ThreeBytes", "\xE2\x82\xAC", 3},
                                         TSequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 4},
                                         TSequenceCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", 4},
                                         TSequenceCase{"BeyondHighest", "\xF4\x90\x80\x80", 0},
                                         TSequenceCase{"OverlongTwo", "\xC0\xAF", 0},
                                         TSequenceCase{"OverlongThree", "\xE0\x80\xAF", 0},
                                         TSequenceCase{"OverlongFour", "\xF0\x80\x80\xAF", 0},
                                         TSequenceCase{"Surrogate", "\xED\xA0\x80", 0},
                                         TSequenceCase{"LastBeforeSurrogates", "\xED\x9F\xBF", 3},
                                         TSequenceCase{"StrayContinuation", "\x80", 0},
                                         TSequenceCase{"Truncated", "\xE2\x82", 0},
                                         TSequenceCase{"ContinuationMissing", "\xE2\x41\xAC", 0},
                                         TSequenceCase{"ByteFF", "\xFF", 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf8TextTest, CodePointsGoThereAndBack) {
  // The values are mostly the ends of each encoded length: 0x7F and 0x80 (one and two bytes),
  // 0x7FF and 0x800 (two and three), 0xFFFF and 0x10000 (three and four). 0xD7FF and 0xE000
  // enclose the surrogates, which have no UTF-8 form and so must stay out of this list.
  for (const char32_t code : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu,
                              0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
    std::string bytes;
    AppendUtf8(bytes, code);
    // This is an ASSERT so that the decoding below runs on exactly one whole sequence.
    ASSERT_EQ(Utf8SequenceLength(bytes, 0), bytes.size()) << static_cast<std::uint32_t>(code);
    EXPECT_EQ(static_cast<std::uint32_t>(Utf8CodePoint(bytes)), static_cast<std::uint32_t>(code));
  }
}

TEST(Utf8TextTest, ValidityLooksAtEverySequenceNotOnlyTheFirst) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F.jpg"));
  // The first byte is a good one-byte sequence, so a check that stopped there would accept this
  // name.
  EXPECT_FALSE(IsValidUtf8("photo\xFF.jpg"));
  EXPECT_FALSE(IsValidUtf8("photo.jp\xC3"));  // cut inside its last sequence
}

// Json is the complete expected output, with the surrounding quotes that AppendJsonString writes
// itself.
struct TStringCase {
  const char* Name;
  std::string Text;
  std::string Json;
};

class JsonStringTest : public testing::TestWithParam<TStringCase> {};

// The output must be valid UTF-8 even where Text is not, because each bad byte is written as
// U+FFFD (EF BF BD).
TEST_P(JsonStringTest, IsWrittenEscapedAndValid) {
  const TStringCase& c = GetParam();
  std::string out;
  AppendJsonString(out, c.Text);
  EXPECT_EQ(out, c.Json);
  EXPECT_TRUE(IsValidUtf8(out));
}

// The s suffix on "\0" keeps the NUL, which a plain literal would lose when turned into a string.
// The literals split before "b" are needed because b is a hex digit and would otherwise be read as
// part of the \x escape. A cut sequence counts by bytes: E2 82 at the end gives two replacements,
// not one.
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonStringTest,
    testing::Values(TStringCase{"Plain", "IMG_0001.JPG", R"("IMG_0001.JPG")"},
                    TStringCase{"QuoteAndBackslash", "a\"b\\c", R"("a\"b\\c")"},
                    TStringCase{"ShortEscapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                    TStringCase{"OtherControls", "\x01\x1F"s + "\0"s, R"("\u0001\u001f\u0000")"},
                    TStringCase{"DeleteAsItStands", "a\x7F", "\"a\x7F\""},
                    TStringCase{"SlashAsItStands", "a/b", R"("a/b")"},
                    TStringCase{"Utf8AsItStands", "caf\xC3\xA9\xF0\x9F\x98\x80",
                                "\"caf\xC3\xA9\xF0\x9F\x98\x80\""},
                    TStringCase{"EachBadByteOneReplacement",
                                "a\xFF\xFE"
                                "b",
                                "\"a\xEF\xBF\xBD\xEF\xBF\xBD"
                                "b\""},
                    TStringCase{"TruncatedSequenceAtTheEnd", "a\xE2\x82",
                                "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A string written from valid UTF-8 reads back as the very bytes it was made from.
TEST(JsonStringTest, ValidTextReadsBackExactly) {
  // Names with stray bytes do not belong here: the writer replaces those bytes, so they could not
  // come back the same.
  const std::string names[] = {"",
                               "plain.jpg",
                               "tab\there",
                               "line\nbreak",
                               "quote\"",
                               "back\\slash",
                               "\x01\x1F\x7F",
                               "\xE5\x86\x99\xE7\x9C\x9F",
                               "\xF0\x9F\x98\x80.png"};
  for (const std::string& name : names) {
    std::string json;
    AppendJsonString(json, name);
    TJsonCursor cursor(json);
    // The result is a view that may point into the cursor's buffer, so the cursor has to stay
    // alive until the comparison is done.
    const std::optional<std::string_view> back = cursor.String();
    ASSERT_TRUE(back) << json;
    EXPECT_EQ(*back, name);
    // The closing quote must have been consumed too, with nothing left over.
    EXPECT_TRUE(cursor.AtEnd());
  }
}

struct TReadCase {
  const char* Name;
  std::string Json;
  std::optional<std::string> Text;  // none: the string is refused
};

class JsonCursorStringTest : public testing::TestWithParam<TReadCase> {};

TEST_P(JsonCursorStringTest, ReadsOrRefuses) {
  const TReadCase& c = GetParam();
  TJsonCursor cursor(c.Json);
  const std::optional<std::string_view> read = cursor.String();
  // Both sides must agree on having a value before either is dereferenced. As an ASSERT it ends
  // the test on a mismatch, so *c.Text below is never read when empty.
  ASSERT_EQ(read.has_value(), c.Text.has_value()) << c.Json;
  if (read) {
    EXPECT_EQ(*read, *c.Text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonCursorStringTest,
    testing::Values(TReadCase{"Escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
                    TReadCase{"BmpEscape", R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
                    TReadCase{"EscapeBetweenPlainText", R"("ab\tcd\u0041ef")", "ab\tcdAef"},
                    TReadCase{"SurrogatePair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                    TReadCase{"HighSurrogateThenNoLow", R"("\ud83d\u0041")", std::nullopt},
                    TReadCase{"ShortHexEscape", R"("\u12")", std::nullopt},
                    TReadCase{"HexEscapeNotHex", R"("\u12g4")", std::nullopt},
                    TReadCase{"UnknownEscape", R"("\x41")", std::nullopt},
                    TReadCase{"RawControlCharacter", "\"a\nb\"", std::nullopt},
                    TReadCase{"Unterminated", R"("abc)", std::nullopt},
                    TReadCase{"BackslashAtTheEnd", "\"abc\\", std::nullopt},
                    TReadCase{"NotAString", "abc", std::nullopt},
                    TReadCase{"BadBytesTakenAsTheyStand",
                              "\"a\xFF"
                              "b\"",
                              "a\xFF"
                              "b"},
                    TReadCase{"LeadingBlanks", " \t\r\n\"x\"", "x"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(JsonCursorTest, NumbersMustBeWholeAndFit) {
  // An empty optional means the reading is refused. The limits are met from both sides: 2^64 - 1
  // fits unsigned but not signed, 2^64 fits neither, and -2^63 is the lowest signed value. "42,"
  // shows that a number may end at a comma, while "1.5" must be refused rather than read as 1.
  struct TCase {
    std::string_view Json;
    std::optional<std::uint64_t> AsUnsigned;
    std::optional<std::int64_t> AsSigned;
  } const cases[] = {
      {"0", 0, 0},
      {"42,", 42, 42},
      {"18446744073709551615", 18446744073709551615ull, std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"-1", std::nullopt, -1},
      {"-9223372036854775808", std::nullopt, INT64_MIN},
      {"1.5", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"1E3", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"x", std::nullopt, std::nullopt},
      {"+1", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each reading gets a cursor of its own, since the first one may have moved on through the
    // text.
    TJsonCursor forUnsigned(c.Json);
    EXPECT_EQ(forUnsigned.Unsigned(), c.AsUnsigned) << c.Json;
    TJsonCursor forSigned(c.Json);
    EXPECT_EQ(forSigned.Signed(), c.AsSigned) << c.Json;
  }
}

TEST(JsonCursorTest, ObjectsGiveEachMemberAndStopWhereTheyAreBroken) {
  std::vector<std::string> keys;
  std::uint64_t seq = 0;
  std::string name;
  TJsonCursor cursor(R"({"seq":42,"name":"a.jpg","skipped":[1,{"x":null},true],"last":false})");
  // Object calls back once per member with its key, and the callback must consume the value
  // through the same cursor and return whether that worked. This is why the lambda captures the
  // cursor it is being called from.
  ASSERT_TRUE(cursor.Object([&](std::string_view key) {
    keys.emplace_back(key);
    if (key == "seq") {
      const auto value = cursor.Unsigned();
      seq = value.value_or(0);
      // The result comes from has_value, not from seq, because value_or turns a refused number
      // into a plain 0.
      return value.has_value();
    }
    if (key == "name") {
      const auto value = cursor.String();
      if (value) name = *value;
      return value.has_value();
    }
    // A member nobody asks for still has to be consumed, or the cursor would stand at its value
    // instead of at the next comma.
    return cursor.Skip();
  }));
  EXPECT_TRUE(cursor.AtEnd());
  // The "x" nested inside "skipped" is absent: Skip passes over inner objects without reporting
  // their keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"seq", "name", "skipped", "last"}));
  EXPECT_EQ(seq, 42u);
  EXPECT_EQ(name, "a.jpg");

  for (const std::string_view broken :
       {R"({"a":1)", R"({"a" 1})", R"({a:1})", R"({"a":1,})", R"([1])", R"({"a":})"}) {
    TJsonCursor bad(broken);
    // The callback accepts whatever value Skip can pass, so most of these texts test Object's own
    // syntax checks: missing brace, missing colon, unquoted key, trailing comma, not an object. In
    // the last one the value itself is missing.
    EXPECT_FALSE(bad.Object([&](std::string_view) { return bad.Skip(); })) << broken;
  }
}

// A string with escapes is read into the cursor's own buffer, which the next such string takes
// over: a member's key reaches the member whole, whatever its value's escapes do to the buffer.
TEST(JsonCursorTest, EscapedKeysOutliveTheirEscapedValues) {
  TJsonCursor cursor(R"({"n\u0061me":"a\"b","sec\u006fnd":"c\\d"})");
  std::vector<std::pair<std::string, std::string>> members;
  ASSERT_TRUE(cursor.Object([&](std::string_view key) {
    // The copy is taken before the value is read. Comparing the view with it afterwards shows
    // whether reading the value overwrote the key.
    const std::string keyBefore(key);
    const auto value = cursor.String();
    if (!value) return false;
    EXPECT_EQ(key, keyBefore);
    members.emplace_back(key, *value);
    return true;
  }));
  EXPECT_EQ(members, (std::vector<std::pair<std::string, std::string>>{{"name", "a\"b"},
                                                                       {"second", "c\\d"}}));
}

TEST(JsonCursorTest, SkipGoesOverAnyValueButNotEndlessNesting) {
  for (const std::string_view value :
       {R"("text")", "-12.5e+3", "null", "true", "false", "[]", "{}", R"([1,"a",[null,{}]])"}) {
    TJsonCursor cursor(value);
    EXPECT_TRUE(cursor.Skip()) << value;
    EXPECT_TRUE(cursor.AtEnd()) << value;
  }
  // The brackets balance, so the text is well formed and can be refused for its depth alone. The
  // exact limit is not pinned here, just that it lies below 100.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  TJsonCursor cursor(deep);
  EXPECT_FALSE(cursor.Skip());
  for (const std::string_view broken : {"", "nul", "tru", "[1,", "[1 2]", "{\"a\":[}"}) {
    TJsonCursor bad(broken);
    // Either sign of failure will do: Skip may refuse the text, or it may stop early and leave
    // something unread.
    EXPECT_FALSE(bad.Skip() && bad.AtEnd()) << broken;
  }
}

TEST(JsonWriterTest, CommasFollowTheNestingAndLinesStartAfresh) {
  std::string out;
  TJsonWriter json(out);
  // No call here asks for a comma; the writer places them itself, and none follows a key.
  // StringOrNull turns "" into null but writes "b" as a string. Raw puts its text in unchanged,
  // yet still gets a comma before it as any element does. After EndLine the next array starts
  // without one.
  json.BeginObject().Member("id", "7").Member("rows", 2).Key("row").BeginArray();
  json.String("a").Number(-3).Bool(true).Null().StringOrNull("").StringOrNull("b");
  json.BeginArray().EndArray().BeginObject().EndObject().Raw(R"({"x":1})");
  json.EndArray().EndObject().EndLine();
  json.BeginArray().Number(1).EndArray().EndLine();
  EXPECT_EQ(out, R"({"id":"7","rows":2,"row":["a",-3,true,null,null,"b",[],{},{"x":1}]})"
                 "\n[1]\n");
}

// What the writer makes, the cursor reads back: the pair the run records rely on.
TEST(JsonWriterTest, WhatIsWrittenReadsBack) {
  std::string out;
  TJsonWriter json(out);
  const std::string name = "we\"ird\\name\n\xE2\x82\xAC";
  // The braces fix the argument's type, so this value above the signed range is passed as unsigned
  // and the next one as signed.
  json.BeginObject().Member("name", name).Member("big", std::uint64_t{18446744073709551615ull});
  json.Member("low", std::int64_t{INT64_MIN}).EndObject();
  std::string readName;
  std::uint64_t big = 0;
  std::int64_t low = 0;
  TJsonCursor cursor(out);
  ASSERT_TRUE(cursor.Object([&](std::string_view key) {
    if (key == "name") {
      const auto value = cursor.String();
      if (value) readName = *value;
      return value.has_value();
    }
    // A refused number becomes 0 and is reported as a failure. This shortcut holds because neither
    // expected value is 0; a member that may be 0 needs has_value, as for "name" above.
    if (key == "big") return (big = cursor.Unsigned().value_or(0)) != 0;
    return (low = cursor.Signed().value_or(0)) != 0;
  }));
  EXPECT_EQ(readName, name);
  EXPECT_EQ(big, 18446744073709551615ull);
  EXPECT_EQ(low, INT64_MIN);
}

}  // namespace
}  // namespace sequora
