// platform_collation_test: the locale's word sort of old names, as comparisons and as keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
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
bool Before(const std::string& a, const std::string& b) {
  return CollationKey(a) < CollationKey(b);
}

TEST_F(CollationTest, WordSortOrdersNames) {
  const std::pair<std::string, std::string> ordered[] = {
      {"", "a"},
      {"", "-"},
      {"a", "B"},
      {"A", "b"},
      {"a", "A"},
      {"10", "9"},
      {"1", "10"},
      {"a.txt", "a1.txt"},
      {"b.txt", "ba.txt"},
      {"coop", "cop"},
      {"co-op", "cop"},
      {"col", "co-op"},
      {"photo.jpg", "photo.JPG"},
      {"\xC3\xA9t\xC3\xA9", "Zebra"}};  // accents do not send "été" last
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
  const std::vector<std::string> names = {
      "",      "a", "A",  "co-op", "coop",     "a b", "ab", "\xFF", "\xFE", "\xEF\xBF\xBD",
      "x\xC3", "x", "10", "9",     "\xC3\xA9", "e"};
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
      {"en_US.UTF-8", "en_US"}, {"de_DE.utf8@euro", "de_DE"}, {"sv_SE", "sv_SE"}, {"C", "root"},
      {"POSIX", "root"},        {"C.UTF-8", "root"},          {"", "root"}};
  for (const auto& [posix, icu] : cases) EXPECT_EQ(IcuLocaleFromPosix(posix), icu) << posix;
}

// Short keys of ASCII names order them exactly as the collator's keys do, equal keys included,
// in every locale that has them; a locale whose tailoring touches ASCII text has none (Czech
// "ch" sorts after "h", Danish "aa" after "z", Turkish has its own "I", Welsh "dd" and "ll").
TEST(CollationAsciiKeysTest, OrderNamesAsTheCollatorDoes) {
  const std::pair<const char*, bool> locales[] = {
      {"root", true},   {"en_US", true},  {"de_DE", true},
      {"sv_SE", true},  {"fr_CA", true},  // accents compared from the end
      {"mt", true},                       // capitals first
      {"ru", true},                       // Cyrillic before Latin
      {"ja", true},     {"cs_CZ", false}, {"da_DK", false},
      {"tr_TR", false}, {"cy_GB", false}};
  // Names from all of ASCII (now and then a control character, which the sort ignores), and
  // short ones from a few letters so that many share their primary weights and differ only in
  // case, marks or length.
  std::mt19937 random(20240601);
  auto makeName = [&random](bool few) {
    static constexpr char kFew[] = "aAbB-'0 1.cChHsS";
    std::string name;
    const std::size_t length = random() % (few ? 7 : 14);
    for (std::size_t k = 0; k < length; ++k) {
      const unsigned pick = random();
      if (few) {
        name += kFew[pick % (sizeof kFew - 1)];
      } else {
        name += static_cast<char>(pick % 64 == 0 ? 1 + pick / 64 % 127 : 0x20 + pick / 64 % 95);
      }
    }
    return name;
  };
  std::vector<std::string> names = {"", "-", "'", "a", "A", "a-", "co-op", "coop", "a b", "a\tb"};
  for (int i = 0; i < 700; ++i) names.push_back(makeName(i % 2 == 0));

  for (const auto& [locale, hasShortKeys] : locales) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    TCollationKeys keys;
    ASSERT_EQ(keys.HasAsciiKeys(), hasShortKeys);
    if (!hasShortKeys) {
      std::string key = "x";
      EXPECT_FALSE(keys.AppendAscii("abc", key));
      EXPECT_EQ(key, "x");
      continue;
    }
    std::vector<std::string> full, shortKeys;
    std::vector<bool> covered;
    for (const std::string& name : names) {
      full.emplace_back();
      keys.Append(name, full.back());
      shortKeys.emplace_back();
      covered.push_back(keys.AppendAscii(name, shortKeys.back()));
      if (!covered.back()) {
        EXPECT_EQ(shortKeys.back(), "") << "nothing is appended";
      }
    }
    std::size_t compared = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!covered[i]) continue;
      EXPECT_EQ(shortKeys[i].find('\0'), shortKeys[i].size() - 1) << "one zero byte, at the end";
      for (std::size_t j = 0; j < names.size(); ++j) {
        if (!covered[j]) continue;
        ++compared;
        const int byFull = full[i].compare(full[j]);
        const int byShort = shortKeys[i].compare(shortKeys[j]);
        ASSERT_EQ((byFull > 0) - (byFull < 0), (byShort > 0) - (byShort < 0))
            << testing::PrintToString(names[i]) << " vs " << testing::PrintToString(names[j]);
      }
    }
    // Printable ASCII is always covered; only characters the sort ignores are left out.
    EXPECT_GT(compared, names.size() * names.size() * 3 / 4);
    std::string key;
    EXPECT_FALSE(keys.AppendAscii("caf\xC3\xA9", key));
    EXPECT_TRUE(keys.AppendAscii("Printable ASCII: ~!@#$%^&*()_+={}[]|\\:;\"<>,.?/`", key));
  }
  SetCollationLocale("");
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
