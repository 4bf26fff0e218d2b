// SortKeys: the rows' collation keys, made in one buffer and rebuilt when rows go.
#include "core/list/SortKeys.h"

#include <algorithm>
#include <cstring>

#include "platform/Collation.h"

namespace sequora {

// Builds and maintains the buffer of zero-ended collation keys that rows reach by offset. Natural
// order first passes each name through the digit rewriting, then the collator. Later batches
// append to the buffer, so offsets already handed out hold until the keys are remade, released or
// compacted.
std::string DigitsAsNumbers(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 8);
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] < '0' || name[i] > '9') {
      text += name[i++];
      continue;
    }
    std::size_t end = i;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    // Stops one digit short of the end, so a run of zeros keeps one: "000" becomes "10".
    std::size_t first = i;
    while (first + 1 < end && name[first] == '0') ++first;
    const std::size_t length = end - first;
    if (length < 9) {
      text += static_cast<char>('0' + length);
    } else {
      // Capping at 999 keeps the prefix at four characters; a run of 12 digits gets "9012".
      const std::size_t shown = std::min<std::size_t>(length, 999);
      text += '9';
      text += static_cast<char>('0' + shown / 100);
      text += static_cast<char>('0' + shown / 10 % 10);
      text += static_cast<char>('0' + shown % 10);
    }
    text.append(name.substr(first, length));
    i = end;
  }
  return text;
}

void TSortKeys::MakeUpTo(TListRows& rows, std::size_t sorted, std::size_t total, bool natural) {
  // Rows already keyed keep their keys whatever `natural` says now, so changing it needs Release
  // or Forget first.
  Make(rows, made_ ? sorted : 0, total, natural);
  made_ = true;
}

void TSortKeys::Make(TListRows& rows, std::size_t from, std::size_t to, bool natural) {
  platform::TCollationKeys collation;
  // Natural order collates each name's digit runs rewritten as numbers.
  std::string digits;
  const auto textOf = [&](std::size_t i) {
    const std::string_view name = rows.Name(i);
    if (!natural) return name;
    digits = DigitsAsNumbers(name);
    // This view is valid only until the next call, which overwrites `digits`.
    return std::string_view(digits);
  };
  if (from == 0) ascii_ = collation.HasAsciiKeys();
  if (ascii_) {
    std::size_t i = from;
    for (; i < to; ++i) {
      const std::size_t at = keys_.size();
      if (!collation.AppendAscii(textOf(i), keys_)) break;
      rows.Rows[i].KeyAt = Checked32(at);
    }
    if (i == to) return;
    // A name the short keys do not cover: every row, those already keyed included, takes the
    // collator's key.
    ascii_ = false;
    keys_.clear();
    from = 0;
  }
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t at = keys_.size();
    collation.Append(textOf(i), keys_);
    rows.Rows[i].KeyAt = Checked32(at);
  }
}

void TSortKeys::Release(TListRows& rows) {
  for (TListRow& row : rows.Rows) row.KeyAt = kNoKey;
  // Swapping with an empty string gives the memory back, where clear() could keep the capacity.
  std::string().swap(keys_);
  made_ = false;
}

void TSortKeys::Compact(TListRows& rows) {
  std::size_t live = 0;
  for (const TListRow& row : rows.Rows) {
    live += row.KeyAt == kNoKey ? 0 : std::strlen(Of(row)) + 1;
  }
  // Copying waits until live keys fill less than about half: a 1000-byte buffer is rebuilt at 467
  // live bytes, not at 468.
  if (live * 2 + 64 >= keys_.size()) return;
  std::string keys;
  keys.reserve(live);
  for (TListRow& row : rows.Rows) {
    if (row.KeyAt == kNoKey) continue;
    const std::size_t length = std::strlen(Of(row)) + 1;
    const auto at = static_cast<std::uint32_t>(keys.size());
    // Of still reads the old buffer, so the row's offset may change only after this copy.
    keys.append(Of(row), length);
    row.KeyAt = at;
  }
  keys_ = std::move(keys);
}

}  // namespace sequora
