// ListOrder: a batch of rows sorted by small records of a key prefix and a row number, then
// merged with the rows already in order.
#include "core/list/ListOrder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/Collation.h"

namespace sequora {

bool TListOrder::NeedsFacts() const {
  return sort_ == TSortKey::Time || sort_ == TSortKey::Size || sort_ == TSortKey::Taken;
}

void TListOrder::RankFolders(const std::vector<platform::TPinnedFolder>& folders) {
  const std::size_t count = folders.size();
  std::vector<std::uint32_t> standsFor(count);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byIndex;
  std::vector<std::uint32_t> firsts;
  for (std::uint32_t f = 0; f < count; ++f) {
    standsFor[f] = f;
    const platform::TPinnedFolder& folder = folders[f];
    if (folder.IsOpen()) {
      for (const std::uint32_t other : byIndex[folder.Identity().Index]) {
        if (folders[other].Identity() == folder.Identity()) {
          standsFor[f] = other;
          break;
        }
      }
      if (standsFor[f] == f) byIndex[folder.Identity().Index].push_back(f);
    }
    if (standsFor[f] == f) firsts.push_back(f);
  }
  platform::TCollationKeys collation;
  std::vector<std::string> keys(count);
  for (const std::uint32_t f : firsts) collation.Append(folders[f].Text(), keys[f]);
  std::stable_sort(firsts.begin(), firsts.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return folders[a].Text() < folders[b].Text();
  });
  std::vector<std::uint32_t> rankOfFirst(count);
  for (std::uint32_t r = 0; r < firsts.size(); ++r) rankOfFirst[firsts[r]] = r;
  folderRank_.resize(count);
  for (std::uint32_t f = 0; f < count; ++f) folderRank_[f] = rankOfFirst[standsFor[f]];
}

void TListOrder::RenumberFolders(const std::vector<std::uint32_t>& newIndex, std::size_t count) {
  if (folderRank_.empty()) return;
  std::vector<std::uint32_t> ranks(count);
  for (std::size_t f = 0; f < newIndex.size(); ++f) {
    if (newIndex[f] != kNoKey) ranks[newIndex[f]] = folderRank_[f];
  }
  folderRank_ = std::move(ranks);
}

void TListOrder::RowsRemoved(TListRows& rows) {
  if (rows.size() == 0) keys_.Forget();
  keys_.Compact(rows);
}

TListOrder::TSortValue TListOrder::SortValue(const TListRows& rows, std::size_t index) const {
  const TListRow& row = rows.Rows[index];
  switch (sort_) {
    case TSortKey::Taken:
      if (row.Flags & kHasTaken) return {0, rows.Taken[index].ClockMicros};
      if (row.Flags & kHasTime) return {1, row.Stamp};
      return {2, 0};
    case TSortKey::Time:
      return (row.Flags & kHasTime) ? TSortValue{0, row.Stamp} : TSortValue{1, 0};
    case TSortKey::Size:
    case TSortKey::Name:
    case TSortKey::Natural:
    case TSortKey::Given: break;
  }
  return (row.Flags & kSizeAndTime) ? TSortValue{0, row.Size} : TSortValue{1, 0};
}

// Folders first, when each is numbered on its own; then the sort key decides: the given order
// keeps every row where it was added (or turns them round); time, size and the date taken
// order by their value first; then the collation keys. Names of equal weight are told apart by
// their bytes, ascending in either direction.
bool TListOrder::Before(const TListRows& rows, std::size_t a, std::size_t b) const {
  const TListRow& rowA = rows.Rows[a];
  const TListRow& rowB = rows.Rows[b];
  if (perFolder_) {
    const std::uint32_t rankA = folderRank_[rowA.Folder], rankB = folderRank_[rowB.Folder];
    if (rankA != rankB) return rankA < rankB;
  }
  switch (sort_) {
    case TSortKey::Given: return reverse_ && a > b;
    case TSortKey::Time:
    case TSortKey::Size:
    case TSortKey::Taken: {
      const TSortValue valueA = SortValue(rows, a), valueB = SortValue(rows, b);
      if (valueA.Class != valueB.Class) return valueA.Class < valueB.Class;
      if (valueA.Value != valueB.Value)
        return reverse_ ? valueA.Value > valueB.Value : valueA.Value < valueB.Value;
      break;
    }
    case TSortKey::Name:
    case TSortKey::Natural: {
      if (!reverse_) break;
      const int byKey = std::strcmp(keys_.Of(rowA), keys_.Of(rowB));
      if (byKey != 0) return byKey > 0;
      break;
    }
  }
  return ByName(rows, rowA, rowB);
}

bool TListOrder::ByName(const TListRows& rows, const TListRow& a, const TListRow& b) const {
  // Keys end in their only zero byte, so they compare as C strings (bytes unsigned).
  const int byKey = std::strcmp(keys_.Of(a), keys_.Of(b));
  if (byKey != 0) return byKey < 0;
  return std::string_view(rows.Names).substr(a.NameAt, a.NameSize) <
         std::string_view(rows.Names).substr(b.NameAt, b.NameSize);
}

TListOrder::TSortItem TListOrder::ItemOfKey(const char* key, std::size_t row) {
  std::uint64_t prefix = 0;
  std::uint32_t more = 0;
  bool ended = false;
  for (std::size_t k = 0; k < 12; ++k) {
    const unsigned byte = ended ? 0u : static_cast<unsigned char>(key[k]);
    ended = ended || byte == 0;
    if (k < 8) prefix = (prefix << 8) | byte;
    else more = (more << 8) | byte;
  }
  return {prefix, more, static_cast<std::uint32_t>(row)};
}

// The given order needs no key at all (turned round, the row's number is its prefix); time,
// size and the date taken sort by their value, ties by name.
TListOrder::TSortItem TListOrder::SortItemOf(const TListRows& rows, std::size_t row) const {
  const auto index = static_cast<std::uint32_t>(row);
  if (sort_ == TSortKey::Given) return {reverse_ ? ~std::uint64_t{index} : 0, 0, index};
  if (NeedsFacts()) {
    // The value's bits with the sign flipped compare as the values do (turned round, all of
    // them flipped); the class goes in the prefix's top two bits, the value's top 62 bits after
    // it and its lowest two in More, so that the pair compares as class and value do.
    const TSortValue value = SortValue(rows, row);
    std::uint64_t bits = static_cast<std::uint64_t>(value.Value) ^ (std::uint64_t{1} << 63);
    if (reverse_) bits = ~bits;
    return {std::uint64_t{value.Class} << 62 | bits >> 2, static_cast<std::uint32_t>(bits & 3),
            index};
  }
  return Turned(ItemOfKey(keys_.Of(rows.Rows[row]), row));
}

TListOrder::TSortItem TListOrder::Turned(TSortItem item) const {
  if (reverse_) {
    item.Prefix = ~item.Prefix;
    item.More = ~item.More;
  }
  return item;
}

// One sort for the whole batch, then one merge with the rows already there. Rows with equal
// names keep the order in which they were added.
std::vector<std::uint32_t> TListOrder::SortIn(TListRows& rows, std::size_t sorted) {
  const std::size_t total = rows.size();
  std::vector<TSortItem> batch;
  batch.reserve(total - sorted);
  // A first batch of short keys is sorted without keeping its keys: each is made for its prefix
  // (and made again for the few rows whose prefixes tie), and the keys are made only when a
  // later batch needs them to find its rows' places, so that the sort's own storage never stands
  // beside them and a list read in one batch (the command line's) never makes them at all. A
  // list of one row needs no key, so a single path never opens the collator.
  platform::TCollationKeys collation;
  std::string keyA, keyB;
  bool keysAfter = false;
  if (sort_ == TSortKey::Name && !keys_.Made() && sorted == 0 && collation.HasAsciiKeys()) {
    keysAfter = true;
    for (std::size_t i = 0; i < total && keysAfter; ++i) {
      keyA.clear();
      keysAfter = collation.AppendAscii(rows.Name(i), keyA);
      if (keysAfter) batch.push_back(Turned(ItemOfKey(keyA.c_str(), i)));
    }
  }
  if (!keysAfter) {
    batch.clear();
    if (sort_ != TSortKey::Given) keys_.MakeUpTo(rows, sorted, total, sort_ == TSortKey::Natural);
    for (std::size_t i = sorted; i < total; ++i) batch.push_back(SortItemOf(rows, i));
  }
  // Two rows of one folder by their ASCII keys, then by their names' bytes.
  const auto byKeys = [&](const char* keyOfA, const char* keyOfB, std::uint32_t a,
                          std::uint32_t b) {
    const int byKey = std::strcmp(keyOfA, keyOfB);
    if (byKey != 0) return reverse_ ? byKey > 0 : byKey < 0;
    return rows.Name(a) < rows.Name(b);
  };
  // The order of two rows whose prefixes tie, by their keys as Before compares them.
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (!keysAfter) return Before(rows, a, b);
    if (perFolder_ && folderRank_[rows.Rows[a].Folder] != folderRank_[rows.Rows[b].Folder])
      return folderRank_[rows.Rows[a].Folder] < folderRank_[rows.Rows[b].Folder];
    keyA.clear();
    keyB.clear();
    collation.AppendAscii(rows.Name(a), keyA);
    collation.AppendAscii(rows.Name(b), keyB);
    return byKeys(keyA.c_str(), keyB.c_str(), a, b);
  };
  // A merge sort: paths mostly come in an order close to the list's (a sorted listing, a name or
  // two out of place), where a quicksort's pivots can fail level after level (a million sorted
  // names with one at the end took four times as long as the same names in order). Being
  // stable, it keeps rows of equal names in the order they were added.
  const auto byPrefix = [&](const TSortItem& a, const TSortItem& b) {
    if (perFolder_) {
      const std::uint32_t rankA = folderRank_[rows.Rows[a.Row].Folder];
      const std::uint32_t rankB = folderRank_[rows.Rows[b.Row].Folder];
      if (rankA != rankB) return rankA < rankB;
    }
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
    return a.More < b.More;
  };
  if (!keysAfter) {
    std::stable_sort(batch.begin(), batch.end(), [&](const TSortItem& a, const TSortItem& b) {
      if (byPrefix(a, b)) return true;
      if (byPrefix(b, a)) return false;
      return before(a.Row, b.Row);
    });
  } else {
    // Names longer than the prefix tie in runs ("photo 0000001.jpg" ... "photo 0000009.jpg"):
    // each run is sorted after the rest, by keys made once per row rather than once per
    // comparison; a long run (many names alike for more than the prefix) by keys made as
    // compared, so that never many keys stand at once. A run's keys stand end to end in one
    // text (each ends in its NUL), found by their offsets: no allocation per row.
    std::stable_sort(batch.begin(), batch.end(), byPrefix);
    constexpr std::size_t kKeysAtOnce = 4096;
    std::string keys;
    std::vector<std::pair<std::uint32_t, TSortItem>> keyed;
    for (std::size_t first = 0; first < batch.size();) {
      std::size_t end = first + 1;
      while (end < batch.size() && !byPrefix(batch[first], batch[end])) ++end;
      const auto from = batch.begin() + static_cast<std::ptrdiff_t>(first);
      const auto to = batch.begin() + static_cast<std::ptrdiff_t>(end);
      if (end - first > kKeysAtOnce) {
        std::stable_sort(
            from, to, [&](const TSortItem& a, const TSortItem& b) { return before(a.Row, b.Row); });
      } else if (end - first > 1) {
        keys.clear();
        keyed.clear();
        for (auto item = from; item != to; ++item) {
          keyed.emplace_back(static_cast<std::uint32_t>(keys.size()), *item);
          collation.AppendAscii(rows.Name(item->Row), keys);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
          return byKeys(keys.data() + a.first, keys.data() + b.first, a.second.Row, b.second.Row);
        });
        for (std::size_t k = 0; k < keyed.size(); ++k) batch[first + k] = keyed[k].second;
      }
      first = end;
    }
  }
  return Merge(rows, batch, sorted);
}

// The sorted batch merged with the rows already there (which go first among equal names: they
// were added earlier). The batch is let go.
std::vector<std::uint32_t> TListOrder::Merge(const TListRows& rows, std::vector<TSortItem>& batch,
                                             std::size_t sorted) const {
  std::vector<std::uint32_t> order;
  order.reserve(rows.size());
  std::uint32_t existing = 0;
  for (const TSortItem& item : batch) {
    while (existing < sorted && !Before(rows, item.Row, existing)) order.push_back(existing++);
    order.push_back(item.Row);
  }
  while (existing < sorted) order.push_back(existing++);
  std::vector<TSortItem>().swap(batch);
  return order;
}

}  // namespace sequora
