// Collation (POSIX): the locale's word sort of old names through an ICU collator.
#include "platform/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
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

// The collator's key of `utf8`, appended to `out`. The text is widened on the stack (a name
// longer than the stack buffer goes to the heap); invalid UTF-8 (possible in Linux file names)
// becomes U+FFFD; the light marks are left out.
void AppendSortKey(const UCollator* collator, std::string_view utf8, std::string& out) {
  UChar stack[512];
  std::u16string heap;
  UChar* text = stack;
  if (utf8.size() > std::size(stack)) {
    heap.resize(utf8.size());  // UTF-16 never needs more units than UTF-8 bytes
    text = reinterpret_cast<UChar*>(heap.data());
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(text, static_cast<int32_t>(std::max<std::size_t>(utf8.size(), 1)), &length,
                       utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) length = 0;
  const UChar* end = std::remove_if(text, text + length, [](UChar c) { return IsLightMark(c); });
  length = static_cast<int32_t>(end - text);

  const std::size_t at = out.size();
  std::size_t room = static_cast<std::size_t>(length) * 3 + 16;
  out.resize(at + room);
  int32_t needed = ucol_getSortKey(collator, text, length, reinterpret_cast<uint8_t*>(out.data() + at),
                                   static_cast<int32_t>(room));
  if (needed > static_cast<int32_t>(room)) {
    room = static_cast<std::size_t>(needed);
    out.resize(at + room);
    needed = ucol_getSortKey(collator, text, length, reinterpret_cast<uint8_t*>(out.data() + at),
                             static_cast<int32_t>(room));
  }
  out.resize(at + static_cast<std::size_t>(std::max(needed, 0)));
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

struct TCollationKeys::TCollator {
  CollatorPtr Collator;
};

TCollationKeys::TCollationKeys() : collator_(std::make_shared<TCollator>(TCollator{CurrentCollator()})) {}

TCollationKeys::~TCollationKeys() = default;

void TCollationKeys::Append(std::string_view utf8, std::string& out) {
  if (collator_->Collator) {
    AppendSortKey(collator_->Collator.get(), utf8, out);
  } else {
    out.push_back('\0');
  }
}

std::string CollationKey(std::string_view utf8) {
  std::string key;
  TCollationKeys().Append(utf8, key);
  key.append(utf8);
  return key;
}

}  // namespace sequora::platform
