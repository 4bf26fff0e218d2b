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

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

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

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

int DigitCount(std::int32_t value) { return static_cast<int>(std::to_string(value).size()); }

std::string_view ExtensionOf(std::string_view oldName) {
  for (std::size_t i = oldName.size(); i > 0; --i) {
    const char c = oldName[i - 1];
    if (c == '.') return oldName.substr(i - 1);
    if (IsPathDelimiter(c)) break;
  }
  return {};
}

TComposer::TComposer(const TNamingOptions& options, std::int32_t rowCount) : options_(options) {
  const std::int32_t zeroPad = FieldToInt(options.ZeroPad);
  start_ = FieldToInt(options.StartAt);
  count_ = FieldToInt(options.Count);
  width_ = zeroPad != 0 ? zeroPad : DigitCount(WrappingAdd(start_, WrappingAdd(rowCount, -1)));
  width_ = std::min(width_, kMaxPadWidth);
  if (count_ != 0) total_ = Padded(WrappingAdd(start_, WrappingAdd(count_, -1)), width_);

  const std::string& base = options.BaseName;
  if (base.empty()) {
    body_ = BodyKind::OldNameBody;
  } else if (std::all_of(base.begin(), base.end(), IsBlankOrControl)) {
    body_ = BodyKind::NumberOnly;
  } else {
    body_ = BodyKind::BaseBody;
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
  AppendPadded(name, WrappingAdd(start_, index), width_);
  if (count_ != 0) {
    name += options_.OfText;
    name += total_;
  }
  switch (body_) {
    case BodyKind::OldNameBody:
      name += options_.Separator;
      name += NameOnlyOf(oldName);
      break;
    case BodyKind::NumberOnly: break;
    case BodyKind::BaseBody:
      name += options_.Separator;
      name += trimmedBase_;
      break;
  }
  const std::size_t extStart = name.size();
  name += ExtensionOf(oldName);
  if (options_.LowerCaseExt) {
    for (std::size_t i = extStart; i < name.size(); ++i) {
      if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
  }
  const auto first = name.begin() + static_cast<std::ptrdiff_t>(nameStart);
  switch (options_.Spaces) {
    case TSpacesState::Unchecked:
      name.erase(std::remove(first, name.end(), ' '), name.end());
      break;
    case TSpacesState::Grayed: std::replace(first, name.end(), ' ', '_'); break;
    case TSpacesState::Checked: break;
  }
}

std::string ComposeNewName(const TNamingOptions& options, std::int32_t rowCount, std::int32_t index,
                           std::string_view oldName) {
  return TComposer(options, rowCount).Compose(index, oldName);
}

}  // namespace sequora
