// Compose: number, optional "of" total, separator and body, extension, then the blanks rule.
#include "core/names/Compose.h"

#include <algorithm>
#include <charconv>

#include "components/kcUtils.h"
#include "core/names/FieldInt.h"

namespace sequora {

namespace {

// No file name can be longer, so no wider padding can ever be used; this also keeps a pasted
// width such as 2000000000 from exhausting memory.
constexpr std::int32_t kMaxPadWidth = 255;

// Adds as unsigned, because signed overflow is undefined: 2147483647 plus 1 becomes -2147483648.
// Extreme start values and indexes therefore still give a number.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Width is a minimum, so a longer number is never cut, and a zero or negative width adds nothing.
// The zeros go before the whole text, a minus sign included: -5 at width 4 is "00-5".
void AppendPadded(std::string& out, std::int32_t value, std::int32_t width) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::int32_t>(end - digits);
  if (width > length) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(digits, end);
}

std::string Padded(std::int32_t value, std::int32_t width) {
  std::string text;
  AppendPadded(text, value, width);
  return text;
}

// The cast matters where char is signed: bytes of UTF-8 letters above 127 would be negative there
// and pass as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks rule on the name from `from` on.
void ApplySpaces(std::string& name, std::size_t from, TSpacesState spaces) {
  const auto first = name.begin() + static_cast<std::ptrdiff_t>(from);
  switch (spaces) {
    case TSpacesState::Unchecked:
      // Only the space character is removed; tabs and other control characters stay.
      name.erase(std::remove(first, name.end(), ' '), name.end());
      break;
    case TSpacesState::Grayed: std::replace(first, name.end(), ' ', '_'); break;
    case TSpacesState::Checked: break;
  }
}

// Gives an option text the form it has inside a finished name, so that WithoutNumber can find it
// in names AppendTo wrote under the same blanks rule.
std::string Shown(std::string text, TSpacesState spaces) {
  ApplySpaces(text, 0, spaces);
  return text;
}

// How many digits end at `end` (a run going back from it).
std::size_t DigitsBefore(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && IsDigit(text[start - 1])) --start;
  return end - start;
}

std::size_t DigitsFrom(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - start;
}

}  // namespace

int DigitCount(std::int32_t value) { return static_cast<int>(std::to_string(value).size()); }

// Searching from the end stops at the first dot or delimiter, so "a.b/c" has no extension. A name
// such as ".profile" is all extension, and "name." has the extension ".".
std::string_view ExtensionOf(std::string_view oldName) {
  for (std::size_t i = oldName.size(); i > 0; --i) {
    const char c = oldName[i - 1];
    if (c == '.') return oldName.substr(i - 1);
    if (IsPathDelimiter(c)) break;
  }
  return {};
}

TComposer::TComposer(const TNamingOptions& options, std::int32_t rowCount)
    : TComposer(options, rowCount, FieldToInt(options.Count)) {}

// The composer keeps a reference to the options, which must outlive it and stay unchanged: the
// numbers and trimmed texts are computed here once, while OfText, Separator and the flags are read
// again for each row.
TComposer::TComposer(const TNamingOptions& options, std::int32_t rowCount, std::int32_t count)
    : options_(options),
      shownOf_(Shown(options.OfText, options.Spaces)),
      shownSeparator_(Shown(options.Separator, options.Spaces)) {
  const std::int32_t zeroPad = FieldToInt(options.ZeroPad);
  start_ = FieldToInt(options.StartAt);
  count_ = count;
  // A pad of 0 means as wide as the last row's number: a start of 8 with 5 rows ends at 12, so the
  // width is 2. This uses rowCount even when a separate count is given.
  width_ = zeroPad != 0 ? zeroPad : DigitCount(WrappingAdd(start_, WrappingAdd(rowCount, -1)));
  width_ = std::min(width_, kMaxPadWidth);
  // The total is the last number of the counted rows, not how many there are: a start of 5 and a
  // count of 10 give 14.
  if (count_ != 0) total_ = Padded(WrappingAdd(start_, WrappingAdd(count_, -1)), width_);

  const std::string& base = options.BaseName;
  // Emptiness must be tested first, because all_of is true for an empty range and an empty base
  // would otherwise give names of only a number.
  if (base.empty()) {
    body_ = BodyKind::OldNameBody;
  } else if (std::all_of(base.begin(), base.end(), IsBlankOrControl)) {
    body_ = BodyKind::NumberOnly;
  } else {
    body_ = BodyKind::BaseBody;
    // At least one character is neither blank nor control here, so both searches succeed and first
    // lies before last.
    const auto first = std::find_if_not(base.begin(), base.end(), IsBlankOrControl);
    const auto last = std::find_if_not(base.rbegin(), base.rend(), IsBlankOrControl).base();
    trimmedBase_.assign(first, last);
  }
}

std::string TComposer::Compose(std::int32_t index, std::string_view oldName) const {
  std::string name;
  AppendTo(name, index, oldName);
  return name;
}

void TComposer::AppendTo(std::string& out, std::int32_t index, std::string_view oldName) const {
  const std::size_t nameStart = out.size();
  std::string& name = out;
  std::string_view body;
  bool separated = true;
  switch (body_) {
    case BodyKind::OldNameBody:
      body = NameOnlyOf(oldName);
      if (options_.Renumber) body = WithoutNumber(body);
      break;
    case BodyKind::NumberOnly: separated = false; break;
    case BodyKind::BaseBody: body = trimmedBase_; break;
  }
  const auto appendNumber = [&] {
    AppendPadded(name, WrappingAdd(start_, index), width_);
    if (count_ != 0) {
      name += options_.OfText;
      name += total_;
    }
  };
  // With base "Trip", separator " - ", OfText " of ", start 1, count 12 and width 2, index 2 gives
  // "Trip - 03 of 12" at the end, or "03 of 12 - Trip" at the front, before the extension.
  if (options_.NumberAt == TNumberPlace::End) {
    name += body;
    if (separated) name += options_.Separator;
    appendNumber();
  } else {
    appendNumber();
    if (separated) name += options_.Separator;
    name += body;
  }
  // Marks where the extension begins, so that lower-casing leaves the body alone. Only A to Z
  // change; other bytes are kept.
  const std::size_t extStart = name.size();
  name += ExtensionOf(oldName);
  if (options_.LowerCaseExt) {
    for (std::size_t i = extStart; i < name.size(); ++i) {
      if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
  }
  // Comes last so that the rule covers number, texts, body and extension alike; starting at
  // nameStart spares what the caller already had in out.
  ApplySpaces(name, nameStart, options_.Spaces);
}

std::string_view TComposer::WithoutNumber(std::string_view body) const {
  const std::string_view separator = shownSeparator_;
  const std::string_view ofText = shownOf_;
  // With the "of" part first, then without it: the first that the separator follows (or, at
  // the end, that the separator precedes) is what a composition put there.
  for (const bool withOf : {true, false}) {
    if (withOf && ofText.empty()) continue;
    if (options_.NumberAt == TNumberPlace::End) {
      // Each pass measures the final digits afresh, so a failed "of" match leaves nothing behind
      // for the second pass.
      std::size_t start = body.size() - DigitsBefore(body, body.size());
      if (start == body.size()) return body;
      if (withOf) {
        // The length test comes first because start - ofText.size() is unsigned and would wrap for
        // a short body.
        if (start < ofText.size() || body.substr(start - ofText.size(), ofText.size()) != ofText)
          continue;
        const std::size_t digits = DigitsBefore(body, start - ofText.size());
        if (digits == 0) continue;
        start -= ofText.size() + digits;
      }
      if (start < separator.size() ||
          body.substr(start - separator.size(), separator.size()) != separator) {
        continue;
      }
      // For "Trip - 03 of 12" start goes from 13 back over " of " and "03" to 7, the separator is
      // found at 4, and "Trip" is left. An empty separator matches anywhere, so "IMG1234" can
      // become "IMG".
      return body.substr(0, start - separator.size());
    }
    std::size_t end = DigitsFrom(body, 0);
    if (end == 0) return body;
    if (withOf) {
      // No length test is needed going forward: end is at most the body's size, and substr
      // shortens its result at the end, which then compares unequal.
      if (body.substr(end, ofText.size()) != ofText) continue;
      const std::size_t digits = DigitsFrom(body, end + ofText.size());
      if (digits == 0) continue;
      end += ofText.size() + digits;
    }
    if (body.substr(end, separator.size()) != separator) continue;
    return body.substr(end + separator.size());
  }
  // Digits without the separator beside them are part of the name: with " - " as separator, "2026
  // Trip" is returned whole.
  return body;
}

std::string ComposeNewName(const TNamingOptions& options, std::int32_t rowCount, std::int32_t index,
                           std::string_view oldName) {
  return TComposer(options, rowCount).Compose(index, oldName);
}

}  // namespace sequora
