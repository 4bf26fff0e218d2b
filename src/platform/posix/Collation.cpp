// Collation (POSIX): the locale's word sort of old names through an ICU collator.
#include "platform/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>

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
  // hyphens and apostrophes are left out of the collated text instead (see Texts). No numeric
  // ordering: digits compare as characters.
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

// Hyphens and apostrophes weigh less than everything else in a word sort: the collated text
// leaves them out, so "co-op" stays next to "coop", and only the raw bytes, which break every
// tie, still tell the two apart.
bool IsLightMark(char16_t c) {
  return c == u'-' || c == u'\'' || c == u'\u2010' || c == u'\u2011' || c == u'\u2019';
}

// The text that is collated. Invalid UTF-8 (possible in Linux file names) becomes U+FFFD.
std::u16string CollatedText(std::string_view utf8) {
  std::u16string text(utf8.size(), u'\0');  // UTF-16 never needs more units than UTF-8 bytes
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                       &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                       &status);
  text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  std::erase_if(text, IsLightMark);
  return text;
}

// The collator's key for `text` with room for `extra` more bytes. ICU sort keys end in one zero
// byte and hold no other, so bytes appended after a key only decide between texts whose keys
// are equal.
std::string SortKey(const UCollator* collator, const std::u16string& text, std::size_t extra) {
  const auto* chars = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  uint8_t buffer[512];
  const int32_t needed = ucol_getSortKey(collator, chars, length, buffer, sizeof buffer);
  std::string key;
  key.reserve(static_cast<std::size_t>(needed) + extra);
  if (needed <= static_cast<int32_t>(sizeof buffer)) {
    key.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(needed));
  } else {
    key.resize(static_cast<std::size_t>(needed));
    ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  return key;
}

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
  std::string key = collator ? SortKey(collator.get(), CollatedText(utf8), utf8.size()) : std::string();
  key.append(utf8);
  return key;
}

}  // namespace sequora::platform
