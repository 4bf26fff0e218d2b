// Collation (POSIX): the locale's word sort of old names through an ICU collator.
#include "platform/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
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
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};
using SetPtr = std::unique_ptr<USet, SetCloser>;

// The weights of the ASCII characters, as one byte per character and level, where the locale
// allows it (see DeriveAsciiWeights). Zero: the character is not in the table.
struct TAsciiWeights {
  bool Usable = false;
  // Per byte: the primary weight (2 and up, in the collator's primary order) above the tertiary
  // one (1 and up, in tertiary order within a primary); 0 for a byte without them (beyond ASCII,
  // or ignored by the collator), kLightMark for the marks a key leaves out.
  std::array<std::uint16_t, 256> Weights{};
};
constexpr std::uint16_t kLightMark = 0xFFFF;

// A collator and the table of its ASCII weights, made together when the locale changes.
struct TLocaleOrder {
  CollatorPtr Collator;
  TAsciiWeights Ascii;
};
using LocaleOrderPtr = std::shared_ptr<const TLocaleOrder>;

struct CollatorCache {
  std::mutex mutex;
  std::string overrideLocale;
  std::string locale;
  LocaleOrderPtr order;
};

CollatorCache& Cache() {
  static CollatorCache cache;
  return cache;
}

CollatorPtr OpenCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  CollatorPtr collator(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("root", &status));
  }
  if (U_FAILURE(status) || collator == nullptr) return nullptr;
  // Tertiary strength: case differences count, after the letters. Punctuation stays
  // non-ignorable so that "a.txt" comes before "a1.txt" and "ab"; the word sort's lighter
  // hyphens and apostrophes are left out of the collated text instead (see Texts). No numeric
  // ordering: digits compare as characters.
  ucol_setStrength(collator.get(), UCOL_TERTIARY);
  ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  return collator;
}

// Hyphens and apostrophes weigh less than everything else in a word sort: the collated text
// leaves them out, so "co-op" stays next to "coop", and only the raw bytes, which break every
// tie, still tell the two apart.
bool IsLightMark(char16_t c) {
  return c == u'-' || c == u'\'' || c == u'\u2010' || c == u'\u2011' || c == u'\u2019';
}

// A text of ASCII characters only, each mapped to one collation element, compares level by
// level: the primary weights in turn, then (all primaries equal, so the texts are equally long)
// the secondary, then the tertiary ones. Where every character of one primary weight also has
// one secondary weight, the secondary level never decides, and a key of one byte per character
// for the primary rank, a separator, and one per character for the tertiary rank within its
// primary orders the texts as the collator does. That holds when no tailoring of the locale
// touches an ASCII-only text (contractions such as Czech "ch" or Danish "aa", or a tailored
// letter, whose weights might be expansions); the root order itself maps every ASCII character
// to a single element. The weights are read from the collator's own keys of single
// characters, so its attributes (case first, reordered scripts) are in the table too.
TAsciiWeights DeriveAsciiWeights(const UCollator* collator) {
  TAsciiWeights table;
  UErrorCode status = U_ZERO_ERROR;
  const SetPtr tailored(ucol_getTailoredSet(collator, &status));
  if (U_FAILURE(status) || !tailored) return table;
  const int32_t items = uset_getItemCount(tailored.get());
  for (int32_t item = 0; item < items; ++item) {
    UChar32 first = 0, last = 0;
    UChar text[32];
    status = U_ZERO_ERROR;
    const int32_t length =
        uset_getItem(tailored.get(), item, &first, &last, text, std::size(text), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;  // longer than any ASCII tailoring
    if (U_FAILURE(status)) return table;
    if (length == 0) {
      if (first < 0x80) return table;
    } else if (std::all_of(text, text + length, [](UChar c) { return c < 0x80; })) {
      return table;
    }
  }

  // Each character's levels, split at the keys' level separators.
  struct TLevels {
    char Char;
    std::string Primary, Secondary, Tertiary;
  };
  std::vector<TLevels> chars;
  for (int code = 1; code < 0x80; ++code) {
    if (IsLightMark(static_cast<char16_t>(code))) continue;
    const UChar text = static_cast<UChar>(code);
    uint8_t key[64];
    const int32_t size = ucol_getSortKey(collator, &text, 1, key, sizeof key);
    if (size <= 0 || size > static_cast<int32_t>(sizeof key)) return table;
    std::string levels[3];
    int level = 0;
    for (int32_t k = 0; k < size && key[k] != 0; ++k) {
      if (key[k] == 1) {
        if (++level == 3) break;
      } else {
        levels[level].push_back(static_cast<char>(key[k]));
      }
    }
    // A character without a primary weight is ignored by the sort (or nearly): it stays out,
    // and names holding it take the collator's keys.
    if (levels[0].empty()) continue;
    chars.push_back({static_cast<char>(code), std::move(levels[0]), std::move(levels[1]),
                     std::move(levels[2])});
  }
  std::sort(chars.begin(), chars.end(), [](const TLevels& a, const TLevels& b) {
    return a.Primary != b.Primary ? a.Primary < b.Primary : a.Tertiary < b.Tertiary;
  });
  std::uint8_t primary = 1, tertiary = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const TLevels& c = chars[i];
    const bool newPrimary = i == 0 || c.Primary != chars[i - 1].Primary;
    if (newPrimary) {
      ++primary;
      tertiary = 1;
    } else if (c.Secondary != chars[i - 1].Secondary) {
      return table;  // the secondary level could decide: not a table's case
    } else if (c.Tertiary != chars[i - 1].Tertiary) {
      ++tertiary;
    }
    table.Weights[static_cast<std::uint8_t>(c.Char)] =
        static_cast<std::uint16_t>(primary << 8 | tertiary);
  }
  table.Weights['-'] = table.Weights['\''] = kLightMark;
  table.Usable = true;
  return table;
}

// One collator per process, reopened only when the wanted locale changes. The mutex keeps the
// cache sound if a caller ever sorts from two threads; ICU collators are safe to share for
// comparing and making keys.
LocaleOrderPtr CurrentOrder() {
  CollatorCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  std::string wanted = cache.overrideLocale;
  if (wanted.empty()) {
    const char* posixName = std::setlocale(LC_COLLATE, nullptr);
    wanted = IcuLocaleFromPosix(posixName ? posixName : "");
  }
  if (!cache.order || wanted != cache.locale) {
    auto order = std::make_shared<TLocaleOrder>();
    order->Collator = OpenCollator(wanted);
    if (order->Collator) order->Ascii = DeriveAsciiWeights(order->Collator.get());
    cache.order = std::move(order);
    cache.locale = wanted;
  }
  return cache.order;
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
  int32_t needed =
      ucol_getSortKey(collator, text, length, reinterpret_cast<uint8_t*>(out.data() + at),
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
  LocaleOrderPtr Order;
};

TCollationKeys::TCollationKeys()
    : collator_(std::make_shared<TCollator>(TCollator{CurrentOrder()})) {}

TCollationKeys::~TCollationKeys() = default;

void TCollationKeys::Append(std::string_view utf8, std::string& out) {
  if (collator_->Order->Collator) {
    AppendSortKey(collator_->Order->Collator.get(), utf8, out);
  } else {
    out.push_back('\0');
  }
}

bool TCollationKeys::HasAsciiKeys() const { return collator_->Order->Ascii.Usable; }

bool TCollationKeys::AppendAscii(std::string_view name, std::string& out) {
  const TAsciiWeights& table = collator_->Order->Ascii;
  if (!table.Usable) return false;
  // Both levels are written in one pass: primaries from the front of the buffer, tertiaries
  // from its middle; the tertiaries' trailing run of the lowest rank is left off (as the
  // collator leaves off trailing common weights), which keeps the order, since texts whose
  // primaries are equal are equally long.
  char stack[2 * 256 + 2];
  std::string heap;
  char* key = stack;
  if (name.size() > 256) {
    heap.resize(2 * name.size() + 2);
    key = heap.data();
  }
  char* tertiary = key + name.size() + 1;
  std::size_t count = 0, kept = 0;
  for (const char c : name) {
    const std::uint16_t weight = table.Weights[static_cast<std::uint8_t>(c)];
    if (weight == kLightMark) continue;
    if (weight == 0) return false;
    const auto third = static_cast<std::uint8_t>(weight);
    key[count] = static_cast<char>(weight >> 8);
    tertiary[count++] = static_cast<char>(third);
    if (third != 1) kept = count;
  }
  key[count] = '\1';
  std::memmove(key + count + 1, tertiary, kept);
  key[count + 1 + kept] = '\0';
  out.append(key, count + kept + 2);
  return true;
}

}  // namespace sequora::platform
