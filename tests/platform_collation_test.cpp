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

// The list sorts rows by their keys: a name comes before another when its key is less.
bool Before(const std::string& a, const std::string& b) { return CollationKey(a) < CollationKey(b); }

TEST_F(CollationTest, WordSortOrdersNames) {
  const std::pair<std::string, std::string> ordered[] = {
      {"", "a"},           {"", "-"},           {"a", "B"},           {"A", "b"},
      {"a", "A"},          {"10", "9"},         {"1", "10"},          {"a.txt", "a1.txt"},
      {"b.txt", "ba.txt"}, {"coop", "cop"},     {"co-op", "cop"},     {"col", "co-op"},
      {"photo.jpg", "photo.JPG"}, {"\xC3\xA9t\xC3\xA9", "Zebra"}};  // accents do not send "été" last
  for (const auto& [a, b] : ordered) {
    SCOPED_TRACE(a + " < " + b);
    EXPECT_TRUE(Before(a, b));
    EXPECT_FALSE(Before(b, a));
  }
}

TEST_F(CollationTest, HyphenatedWordsStayNextToTheirPlainForm) {
  std::vector<std::string> names = {"cop", "coop", "col", "co-op", "coo", "coops"};
  std::sort(names.begin(), names.end(), Before);
  const auto coop = std::find(names.begin(), names.end(), "coop") - names.begin();
  const auto coOp = std::find(names.begin(), names.end(), "co-op") - names.begin();
  EXPECT_EQ(std::abs(coop - coOp), 1) << testing::PrintToString(names);
  EXPECT_NE(CollationKey("can't"), CollationKey("cant"));
  EXPECT_TRUE(Before("can", "can't"));
  EXPECT_TRUE(Before("can't", "canto"));
}

// Distinct names never have equal keys (rows must have a stable order), invalid UTF-8 included.
TEST_F(CollationTest, DistinctNamesHaveDistinctKeys) {
  const std::vector<std::string> names = {"", "a", "A", "co-op", "coop", "a b", "ab", "\xFF", "\xFE",
                                          "\xEF\xBF\xBD", "x\xC3", "x", "10", "9", "\xC3\xA9", "e"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      SCOPED_TRACE(testing::PrintToString(a) + " vs " + testing::PrintToString(b));
      const std::string keyA = CollationKey(a);
      const std::string keyB = CollationKey(b);
      EXPECT_EQ(keyA == keyB, a == b);
      EXPECT_EQ(CollationKey(a), keyA) << "the same name always gets the same key";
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
  EXPECT_TRUE(Before("z", "\xC3\xA4"));
  SetCollationLocale("de_DE");
  EXPECT_TRUE(Before("\xC3\xA4", "z"));
  SetCollationLocale("");
}
#endif

}  // namespace
}  // namespace sequora::platform
