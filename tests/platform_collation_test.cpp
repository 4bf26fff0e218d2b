// platform_collation_test: the locale's word sort of old names, as comparisons and as keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Collation.h"

#ifndef _WIN32
#include "platform/posix/CollationLocale.h"
#endif

namespace sequora::platform {
namespace {

class CollationTest : public ::testing::Test {
 protected:
#ifndef _WIN32
  // ICU brings its own locale data, so the order does not depend on the machine's locales.
  void SetUp() override { SetCollationLocale("en_US"); }
  void TearDown() override { SetCollationLocale(""); }
#endif
};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST_F(CollationTest, WordSortOrdersNames) {
  const std::pair<std::string, std::string> ordered[] = {
      {"", "a"},           {"", "-"},           {"a", "B"},           {"A", "b"},
      {"a", "A"},          {"10", "9"},         {"1", "10"},          {"a.txt", "a1.txt"},
      {"b.txt", "ba.txt"}, {"coop", "cop"},     {"co-op", "cop"},     {"col", "co-op"},
      {"photo.jpg", "photo.JPG"}, {"\xC3\xA9t\xC3\xA9", "Zebra"}};  // accents do not send "été" last
  for (const auto& [a, b] : ordered) {
    SCOPED_TRACE(a + " < " + b);
    EXPECT_LT(CompareNames(a, b), 0);
    EXPECT_GT(CompareNames(b, a), 0);
    EXPECT_LT(CollationKey(a), CollationKey(b));
  }
}

TEST_F(CollationTest, HyphenatedWordsStayNextToTheirPlainForm) {
  std::vector<std::string> names = {"cop", "coop", "col", "co-op", "coo", "coops"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CollationKey(a) < CollationKey(b); });
  const auto coop = std::find(names.begin(), names.end(), "coop") - names.begin();
  const auto coOp = std::find(names.begin(), names.end(), "co-op") - names.begin();
  EXPECT_EQ(std::abs(coop - coOp), 1) << testing::PrintToString(names);
  EXPECT_EQ(std::abs(Sign(CompareNames("can't", "cant"))), 1);
  EXPECT_LT(CompareNames("can", "can't"), 0);
  EXPECT_LT(CompareNames("can't", "canto"), 0);
}

// Distinct names never compare equal (rows must have a stable order), invalid UTF-8 included,
// and keys agree with the comparison.
TEST_F(CollationTest, DistinctNamesDifferAndKeysAgreeWithComparison) {
  const std::vector<std::string> names = {"", "a", "A", "co-op", "coop", "a b", "ab", "\xFF", "\xFE",
                                          "\xEF\xBF\xBD", "x\xC3", "x", "10", "9", "\xC3\xA9", "e"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      SCOPED_TRACE(testing::PrintToString(a) + " vs " + testing::PrintToString(b));
      const int compared = Sign(CompareNames(a, b));
      const std::string keyA = CollationKey(a);
      const std::string keyB = CollationKey(b);
      EXPECT_EQ(compared, Sign(keyA.compare(keyB)));
      EXPECT_EQ(compared == 0, a == b);
    }
  }
}

#ifndef _WIN32
TEST(CollationLocaleTest, PosixNamesBecomeIcuLocales) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en_US"}, {"de_DE.utf8@euro", "de_DE"}, {"sv_SE", "sv_SE"},
      {"C", "root"},           {"POSIX", "root"},            {"C.UTF-8", "root"}, {"", "root"}};
  for (const auto& [posix, icu] : cases) EXPECT_EQ(IcuLocaleFromPosix(posix), icu) << posix;
}

// The collator follows LC_COLLATE unless told otherwise: Swedish puts "ä" after "z".
TEST(CollationLocaleTest, LocaleChangesTheOrder) {
  SetCollationLocale("sv_SE");
  EXPECT_LT(CompareNames("z", "\xC3\xA4"), 0);
  SetCollationLocale("de_DE");
  EXPECT_LT(CompareNames("\xC3\xA4", "z"), 0);
  SetCollationLocale("");
}
#endif

}  // namespace
}  // namespace sequora::platform
