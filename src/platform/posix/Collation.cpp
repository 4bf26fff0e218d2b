// Collation (POSIX): the locale's word sort of old names through an ICU collator.
#include "platform/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/CollationLocale.h"

namespace sequora::platform {
namespace {

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::shared_ptr<UCollator>;

struct CollatorCache {
  std::mutex mutex;
  std::string overrideLocale;
  std::string locale;
  CollatorPtr collator;
};

CollatorCache& Cache() {
  static CollatorCache cache;
  return cache;
}

CollatorPtr OpenCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator = ucol_open("root", &status);
  }
  if (U_FAILURE(status) || collator == nullptr) return nullptr;
  // Tertiary strength: case differences count, after the letters. Punctuation stays
  // non-ignorable so that "a.txt" comes before "a1.txt" and "ab"; the word sort's lighter
  // hyphens and apostrophes are handled by the two-pass key below. No numeric ordering:
  // digits compare as characters.
  ucol_setStrength(collator, UCOL_TERTIARY);
  ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  return CollatorPtr(collator, CollatorCloser{});
}

// One collator per process, reopened only when the wanted locale changes. The mutex keeps the
// cache sound if a caller ever sorts from two threads; ICU collators are safe to share for
// comparing and making keys.
CollatorPtr CurrentCollator() {
  CollatorCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  std::string wanted = cache.overrideLocale;
  if (wanted.empty()) {
    const char* posixName = std::setlocale(LC_COLLATE, nullptr);
    wanted = IcuLocaleFromPosix(posixName ? posixName : "");
  }
  if (!cache.collator || wanted != cache.locale) {
    cache.collator = OpenCollator(wanted);
    cache.locale = wanted;
  }
  return cache.collator;
}

// Hyphens and apostrophes weigh less than everything else in a word sort: names are first
// compared without them, so "co-op" stays next to "coop", and only then as written.
bool IsLightMark(UChar c) {
  return c == u'-' || c == u'\'' || c == u'\u2010' || c == u'\u2011' || c == u'\u2019';
}

struct Texts {
  std::u16string full;
  std::u16string light;
};

// Invalid UTF-8 (possible in Linux file names) becomes U+FFFD; the raw bytes break the tie.
Texts ToTexts(std::string_view utf8) {
  Texts texts;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                       0xFFFD, nullptr, &status);
  texts.full.resize(static_cast<std::size_t>(length));
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(texts.full.data(), length, &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) texts.full.clear();
  texts.light.reserve(texts.full.size());
  for (char16_t c : texts.full) {
    if (!IsLightMark(c)) texts.light.push_back(c);
  }
  return texts;
}

// ICU sort keys end in one zero byte and hold no other, so keys appended one after another
// compare level by level.
void AppendSortKey(const UCollator* collator, const std::u16string& text, std::string& key) {
  const auto* chars = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  const std::size_t start = key.size();
  key.resize(start + 64 + text.size() * 4);
  int32_t needed = ucol_getSortKey(collator, chars, length,
                                   reinterpret_cast<uint8_t*>(key.data() + start),
                                   static_cast<int32_t>(key.size() - start));
  if (static_cast<std::size_t>(needed) > key.size() - start) {
    key.resize(start + static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data() + start),
                             needed);
  }
  key.resize(start + static_cast<std::size_t>(needed));
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

std::string IcuLocaleFromPosix(std::string_view posixName) {
  const std::string_view base = posixName.substr(0, posixName.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return "root";
  return std::string(base);
}

void SetCollationLocale(std::string icuLocale) {
  CollatorCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.overrideLocale = std::move(icuLocale);
}

std::string CollationKey(std::string_view utf8) {
  const CollatorPtr collator = CurrentCollator();
  const Texts texts = ToTexts(utf8);
  std::string key;
  if (collator) {
    AppendSortKey(collator.get(), texts.light, key);
    AppendSortKey(collator.get(), texts.full, key);
  }
  key.append(utf8);
  return key;
}

int CompareNames(std::string_view a, std::string_view b) {
  const CollatorPtr collator = CurrentCollator();
  if (collator) {
    const Texts ta = ToTexts(a);
    const Texts tb = ToTexts(b);
    auto compare = [&](const std::u16string& x, const std::u16string& y) {
      return ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(x.data()),
                          static_cast<int32_t>(x.size()), reinterpret_cast<const UChar*>(y.data()),
                          static_cast<int32_t>(y.size()));
    };
    if (const UCollationResult r = compare(ta.light, tb.light); r != UCOL_EQUAL) return r;
    if (const UCollationResult r = compare(ta.full, tb.full); r != UCOL_EQUAL) return r;
  }
  return Sign(a.compare(b));
}

}  // namespace sequora::platform
