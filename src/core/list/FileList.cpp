// FileList: compact rows read relative to pinned folders, batch insertion at sorted places, the
// Count write, composition on demand, deletion.
#include "core/list/FileList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/media/TakenTime.h"
#include "core/names/Compose.h"
#include "core/list/RunOutcomes.h"
#include "platform/Collation.h"
#include "platform/DateTimeText.h"

namespace sequora {

namespace {

enum TRowFlags : std::uint16_t {
  kFolderIcon = 1,   // the folder icon: a folder, or a path whose attributes cannot be read
  kSizeAndTime = 2,  // a readable file: the Size and Time columns show
  kHasTime = 4,
  kNotFound = 8,      // the access check when the row was read: kIoFileNotFound
  kNotOpen = 16,      // the access check when the row was read: kIoFileNotOpen
  kOtherDevice = 32,  // on another device than its folder (a mount point): see otherDevices_
  kFactsWait = 64,    // added with TFacts::InOrder: EndBatch reads its facts
  kLink = 128,        // a link, shown by what it leads to: its own facts are in linkFacts_
  kHasTaken = 256,    // taken_ holds when its photo or video was taken
};

constexpr std::uint32_t kNoKey = std::numeric_limits<std::uint32_t>::max();

// A file's bytes as the date-taken reader reads them.
class TFileBytes final : public TByteSource {
 public:
  explicit TFileBytes(const platform::TReadOnlyFile& file) : file_(file) {}
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) override {
    return file_.ReadAt(offset, out, size);
  }

 private:
  const platform::TReadOnlyFile& file_;
};

// A video's time is kept in UTC; it is told in the local time, as photos tell theirs, so that
// the two sort together.
void MakeLocal(TTakenTime& taken) {
  constexpr std::int64_t kMicrosPerSecond = 1000000;
  const std::int64_t seconds =
      taken.ClockMicros / kMicrosPerSecond - (taken.ClockMicros % kMicrosPerSecond < 0 ? 1 : 0);
  const auto local = platform::LocalTimeOfUnixSeconds(seconds);
  if (!local) return;
  const std::int64_t localMicros = ClockMicrosOf(*local);
  taken.ClockMicros = localMicros + (taken.ClockMicros - seconds * kMicrosPerSecond);
  taken.OffsetMinutes = static_cast<std::int16_t>((localMicros / kMicrosPerSecond - seconds) / 60);
  taken.HasOffset = true;
  taken.Utc = false;
}

std::uint32_t Checked32(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max() - 1)
    throw std::length_error("the file list is full");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// 56 bytes: the texts are offsets into the list's buffers (a key runs to its zero byte), the
// folder an index, the device the folder's.
struct TFileList::TRow {
  std::uint32_t NameAt = 0;
  std::uint32_t NameSize = 0;
  std::uint32_t KeyAt = kNoKey;
  std::uint32_t Folder = 0;
  std::int32_t Attributes = -1;
  std::uint16_t Flags = 0;
  std::uint16_t Links = 0;  // the names (hard links) the file has, up to 65535; 0 when unknown
  std::int64_t Size = 0;
  std::int64_t Stamp = 0;
  // The identity without its device, which is the folder's (kOtherDevice aside).
  std::uint64_t FileIndex = 0;
  std::uint64_t Birth = 0;
};

std::string TFileRow::SizeText() const {
  return ShowsSizeAndTime ? std::to_string(Size) : std::string();
}

std::string TFileRow::TimeText() const {
  return ShowsSizeAndTime && Time ? platform::FormatDateTime(*Time) : std::string();
}

TFileList::TFileList() = default;
TFileList::~TFileList() = default;
TFileList::TFileList(TFileList&&) noexcept = default;
TFileList& TFileList::operator=(TFileList&&) noexcept = default;

const TFileList::TRow& TFileList::At(std::size_t index) const { return rows_[index]; }

std::string_view TFileList::OldName(std::size_t index) const {
  const TRow& row = rows_[index];
  return std::string_view(names_).substr(row.NameAt, row.NameSize);
}

const std::string& TFileList::FolderText(std::size_t index) const {
  return folders_[rows_[index].Folder].Text();
}

const TPinnedFolder& TFileList::Folder(std::size_t index) const {
  return folders_[rows_[index].Folder];
}

std::size_t TFileList::FolderIndex(std::size_t index) const { return rows_[index].Folder; }

bool TFileList::ShowsSizeAndTime(std::size_t index) const {
  return rows_[index].Flags & kSizeAndTime;
}

std::int64_t TFileList::Size(std::size_t index) const { return rows_[index].Size; }

std::optional<TLocalTime> TFileList::Time(std::size_t index) const {
  const TRow& row = rows_[index];
  if (!(row.Flags & kHasTime)) return std::nullopt;
  return platform::LocalTimeOfStamp(row.Stamp);
}

std::int32_t TFileList::Attributes(std::size_t index) const { return rows_[index].Attributes; }

std::int32_t TFileList::AccessAtAdd(std::size_t index) const {
  const std::uint16_t flags = rows_[index].Flags;
  return (flags & kNotFound) ? kIoFileNotFound : (flags & kNotOpen) ? kIoFileNotOpen : kIoOk;
}

bool TFileList::HasTime(std::size_t index) const { return rows_[index].Flags & kHasTime; }

std::int64_t TFileList::Stamp(std::size_t index) const { return rows_[index].Stamp; }

TFileIdentity TFileList::Identity(std::size_t index) const {
  const TRow& row = rows_[index];
  std::uint64_t device = folders_[row.Folder].Identity().Device;
  if (row.Flags & kOtherDevice) device = otherDevices_.at({row.Folder, row.FileIndex});
  return {device, row.FileIndex, row.Birth};
}

TExpectedFile TFileList::Expected(std::size_t index) const {
  const TRow& row = rows_[index];
  TExpectedFile file;
  file.Identity = Identity(index);
  file.Rule = folders_[row.Folder].Traits().Rule;
  if (row.Flags & kLink) {
    const TOwnFacts& own = linkFacts_.at({row.Folder, row.FileIndex});
    file.Size = own.Size;
    file.Written = own.Stamp;
    return file;
  }
  // Attributes that cannot be read look like a folder's but are nothing known.
  file.IsFolder = row.Attributes >= 0 && (row.Attributes & platform::kAttrDirectory);
  if (row.Flags & kSizeAndTime) file.Size = row.Size;
  if (row.Flags & kHasTime) file.Written = row.Stamp;
  return file;
}

std::uint32_t TFileList::Links(std::size_t index) const { return rows_[index].Links; }

bool TFileList::HasProblem(std::size_t index) const {
  return !problems_.empty() && static_cast<bool>(problems_[index]);
}

const TRowError& TFileList::Problem(std::size_t index) const {
  static const TRowError kNone;
  return problems_.empty() ? kNone : problems_[index];
}

std::optional<TTakenTime> TFileList::Taken(std::size_t index) const {
  if (!(rows_[index].Flags & kHasTaken)) return std::nullopt;
  return taken_[index];
}

void TFileList::Prefetch(std::size_t index, std::size_t ahead) const {
  if (index + 2 * ahead < rows_.size()) __builtin_prefetch(&rows_[index + 2 * ahead]);
  // The nearer row's record came in `ahead` rows ago; its name is fetched now.
  if (index + ahead < rows_.size()) __builtin_prefetch(names_.data() + rows_[index + ahead].NameAt);
}

TFileRow TFileList::Row(std::size_t index) const {
  const TRow& row = rows_[index];
  TFileRow view;
  view.OldName = std::string(OldName(index));
  view.Folder = FolderText(index);
  view.ImageIndex = (row.Flags & kFolderIcon) ? kImageFolder : kImageDocument;
  view.AttributeText = AttributeLetters(row.Attributes);
  view.ShowsSizeAndTime = row.Flags & kSizeAndTime;
  if (view.ShowsSizeAndTime) {
    view.Size = row.Size;
    view.Time = Time(index);
  }
  view.Problem = RowErrorText(Problem(index));
  return view;
}

std::uint32_t TFileList::FolderIndexOf(std::string_view folderText) {
  // Paths of one batch mostly share their folder with the path before.
  if (!folders_.empty() && folders_[lastFolder_].Text() == folderText) return lastFolder_;
  const auto found = folderIndex_.find(folderText);
  if (found != folderIndex_.end()) return lastFolder_ = found->second;
  // Pinned now, before the first fact is read through it: the facts and a later run see the
  // same folder, whatever happens to its path in between.
  folders_.emplace_back(std::string(folderText));
  lastFolder_ = Checked32(folders_.size() - 1);
  folderIndex_.emplace(std::string(folderText), lastFolder_);
  return lastFolder_;
}

void TFileList::AddToBatch(std::string_view path, TFacts facts) {
  const TPathParts parts = SplitPath(path);
  const std::uint32_t folder = FolderIndexOf(parts.Folder);
  AppendRow(parts.Name, folder);
  TRow& row = rows_[rows_.size() - 1];
  if (facts == TFacts::InOrder) {
    row.Flags = kFactsWait;
    ++waitingFacts_;
  } else {
    SetFacts(row, folders_[folder].ReadFacts(parts.Name));
    if (sort_ == TSortKey::Taken) ReadTaken(rows_.size() - 1);
  }
}

void TFileList::AppendRow(std::string_view name, std::uint32_t folder) {
  static_assert(sizeof(TRow) <= 56, "rows stay small: a million of them is the use to plan for");
  TRow row;
  row.NameAt = Checked32(names_.size());
  row.NameSize = Checked32(name.size());
  Checked32(names_.size() + name.size());  // the name's end must be within reach too
  names_.append(name);
  row.Folder = folder;
  rows_.push_back(row);
}

void TFileList::SetFacts(TRow& row, const platform::TEntryFacts& facts) {
  row.Flags = 0;
  row.Attributes = facts.Attributes;
  row.FileIndex = facts.Identity.Index;
  row.Birth = facts.Identity.Birth;
  row.Links = static_cast<std::uint16_t>(std::min<std::uint32_t>(facts.Names, 0xFFFF));
  if (facts.Identity.Device != folders_[row.Folder].Identity().Device) {
    row.Flags |= kOtherDevice;
    otherDevices_[{row.Folder, facts.Identity.Index}] = facts.Identity.Device;
  }
  if (facts.IsLink) {
    row.Flags |= kLink;
    linkFacts_[{row.Folder, facts.Identity.Index}] = {facts.OwnSize, facts.OwnStamp};
  }
  if (facts.Access == kIoFileNotFound) row.Flags |= kNotFound;
  if (facts.Access != kIoOk && facts.Access != kIoFileNotFound) row.Flags |= kNotOpen;
  // Attributes that cannot be read (-1) have the directory bit too: such a path looks like a
  // folder, with no size and no time.
  if (facts.Attributes & kAttrDirectory) {
    row.Flags |= kFolderIcon;
  } else {
    if (facts.HasTime) {
      row.Flags |= kHasTime;
      row.Stamp = facts.Stamp;
    }
    if (!facts.ReadError) {
      row.Flags |= kSizeAndTime;
      row.Size = facts.Size;
    }
  }
}

// The facts of the rows added with TFacts::InOrder, in the rows' order.
void TFileList::ReadWaitingFacts(const TFactsProgress& progress) {
  const std::size_t total = waitingFacts_;
  std::size_t done = 0;
  for (std::size_t i = 0; i < rows_.size() && done < total; ++i) {
    TRow& row = rows_[i];
    if (!(row.Flags & kFactsWait)) continue;
    const std::string_view name = std::string_view(names_).substr(row.NameAt, row.NameSize);
    SetFacts(row, folders_[row.Folder].ReadFacts(name));
    if (sort_ == TSortKey::Taken) ReadTaken(i);
    --waitingFacts_;
    if ((++done & 1023) == 0 && progress) progress(done, total);
  }
}

// Only a file that could be read when its facts were is opened again for its date.
void TFileList::ReadTaken(std::size_t index) {
  if (taken_.size() < rows_.size()) taken_.resize(rows_.size());
  TRow& row = rows_[index];
  row.Flags &= static_cast<std::uint16_t>(~kHasTaken);
  if ((row.Flags & kFolderIcon) || !(row.Flags & kSizeAndTime)) return;
  const std::string_view name = std::string_view(names_).substr(row.NameAt, row.NameSize);
  const platform::TReadOnlyFile file = folders_[row.Folder].OpenToRead(name);
  if (!file.IsOpen()) return;
  TFileBytes bytes(file);
  std::optional<TTakenTime> taken = ReadTakenTime(bytes);
  if (!taken) return;
  if (taken->Utc) MakeLocal(*taken);
  taken_[index] = *taken;
  row.Flags |= kHasTaken;
}

// The folders' places: each identity's first folder stands for every path to it, and those
// are ordered by the locale's word sort of their paths, equal keys by their bytes.
void TFileList::RankFolders() {
  const std::size_t count = folders_.size();
  std::vector<std::uint32_t> standsFor(count);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byIndex;
  std::vector<std::uint32_t> firsts;
  for (std::uint32_t f = 0; f < count; ++f) {
    standsFor[f] = f;
    const TPinnedFolder& folder = folders_[f];
    if (folder.IsOpen()) {
      for (const std::uint32_t other : byIndex[folder.Identity().Index]) {
        if (folders_[other].Identity() == folder.Identity()) {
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
  for (const std::uint32_t f : firsts) collation.Append(folders_[f].Text(), keys[f]);
  std::stable_sort(firsts.begin(), firsts.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return folders_[a].Text() < folders_[b].Text();
  });
  std::vector<std::uint32_t> rankOfFirst(count);
  for (std::uint32_t r = 0; r < firsts.size(); ++r) rankOfFirst[firsts[r]] = r;
  folderRank_.resize(count);
  for (std::uint32_t f = 0; f < count; ++f) folderRank_[f] = rankOfFirst[standsFor[f]];
}

const char* TFileList::KeyOf(const TRow& row) const { return keys_.data() + row.KeyAt; }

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
    std::size_t first = i;
    while (first + 1 < end && name[first] == '0') ++first;
    const std::size_t length = end - first;
    if (length < 9) {
      text += static_cast<char>('0' + length);
    } else {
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

void TFileList::MakeKeys(std::size_t from, std::size_t to) {
  platform::TCollationKeys collation;
  // Natural order collates each name's digit runs rewritten as numbers.
  std::string natural;
  const auto textOf = [&](const TRow& row) {
    const std::string_view name = std::string_view(names_).substr(row.NameAt, row.NameSize);
    if (sort_ != TSortKey::Natural) return name;
    natural = DigitsAsNumbers(name);
    return std::string_view(natural);
  };
  // Short keys and the collator's keys never compare with each other, so the list holds one
  // kind: short ones while the locale has them and every name is covered, else the collator's
  // for all rows, those already keyed included.
  if (from == 0) asciiKeys_ = collation.HasAsciiKeys();
  if (asciiKeys_) {
    std::size_t i = from;
    for (; i < to; ++i) {
      TRow& row = rows_[i];
      const std::size_t at = keys_.size();
      if (!collation.AppendAscii(textOf(row), keys_)) break;
      row.KeyAt = Checked32(at);
    }
    if (i == to) return;
    asciiKeys_ = false;
    keys_.clear();
    from = 0;
  }
  for (std::size_t i = from; i < to; ++i) {
    TRow& row = rows_[i];
    const std::size_t at = keys_.size();
    collation.Append(textOf(row), keys_);
    row.KeyAt = Checked32(at);
  }
}

TFileList::TSortValue TFileList::SortValue(std::size_t index) const {
  const TRow& row = rows_[index];
  switch (sort_) {
    case TSortKey::Taken:
      if (row.Flags & kHasTaken) return {0, taken_[index].ClockMicros};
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
bool TFileList::Before(std::size_t a, std::size_t b) const {
  const TRow& rowA = rows_[a];
  const TRow& rowB = rows_[b];
  if (perFolder_) {
    const std::uint32_t rankA = folderRank_[rowA.Folder], rankB = folderRank_[rowB.Folder];
    if (rankA != rankB) return rankA < rankB;
  }
  switch (sort_) {
    case TSortKey::Given: return reverse_ && a > b;
    case TSortKey::Time:
    case TSortKey::Size:
    case TSortKey::Taken: {
      const TSortValue valueA = SortValue(a), valueB = SortValue(b);
      if (valueA.Class != valueB.Class) return valueA.Class < valueB.Class;
      if (valueA.Value != valueB.Value)
        return reverse_ ? valueA.Value > valueB.Value : valueA.Value < valueB.Value;
      break;
    }
    case TSortKey::Name:
    case TSortKey::Natural: {
      if (!reverse_) break;
      const int byKey = std::strcmp(KeyOf(rowA), KeyOf(rowB));
      if (byKey != 0) return byKey > 0;
      break;
    }
  }
  return ByName(rowA, rowB);
}

bool TFileList::ByName(const TRow& a, const TRow& b) const {
  // Keys end in their only zero byte, so they compare as C strings (bytes unsigned).
  const int byKey = std::strcmp(KeyOf(a), KeyOf(b));
  if (byKey != 0) return byKey < 0;
  return std::string_view(names_).substr(a.NameAt, a.NameSize) <
         std::string_view(names_).substr(b.NameAt, b.NameSize);
}

// A row in a batch's sort: the key's first 12 bytes, big-endian (so they compare as the bytes
// do; a shorter key is padded with zeros, as its end compares), or the value it sorts by,
// beside the row number: most comparisons end there, without a look at the keys themselves.
struct TFileList::TSortItem {
  std::uint64_t Prefix;
  std::uint32_t More;
  std::uint32_t Row;
};

TFileList::TSortItem TFileList::ItemOfKey(const char* key, std::size_t row) {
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
TFileList::TSortItem TFileList::SortItemOf(std::size_t row) const {
  const auto index = static_cast<std::uint32_t>(row);
  if (sort_ == TSortKey::Given) return {reverse_ ? ~std::uint64_t{index} : 0, 0, index};
  if (sort_ == TSortKey::Time || sort_ == TSortKey::Size || sort_ == TSortKey::Taken) {
    // The value's bits with the sign flipped compare as the values do (turned round, all of
    // them flipped); the class goes in the prefix's top two bits, the value's top 62 bits after
    // it and its lowest two in More, so that the pair compares as class and value do.
    const TSortValue value = SortValue(row);
    std::uint64_t bits = static_cast<std::uint64_t>(value.Value) ^ (std::uint64_t{1} << 63);
    if (reverse_) bits = ~bits;
    return {std::uint64_t{value.Class} << 62 | bits >> 2, static_cast<std::uint32_t>(bits & 3),
            index};
  }
  return Turned(ItemOfKey(KeyOf(rows_[row]), row));
}

TFileList::TSortItem TFileList::Turned(TSortItem item) const {
  if (reverse_) {
    item.Prefix = ~item.Prefix;
    item.More = ~item.More;
  }
  return item;
}

// One sort for the whole batch, then one merge with the rows already there. Rows with equal
// names keep the order in which they were added. The sort orders small records of a key prefix
// and a row number; the rows then follow their cycles in place, so each row moves about once.
void TFileList::EndBatch(const TFactsProgress& progress) {
  const std::size_t total = rows_.size();
  if (total == sorted_) return;
  // An order by time, size or date taken needs the facts (and the dates) before it; any other
  // order is made first.
  const bool orderNeedsFacts =
      sort_ == TSortKey::Time || sort_ == TSortKey::Size || sort_ == TSortKey::Taken;
  if (orderNeedsFacts) ReadWaitingFacts(progress);
  if (perFolder_) RankFolders();
  if (total >= 2) SortBatchIn(total);
  if (!orderNeedsFacts) ReadWaitingFacts(progress);
  if (!problems_.empty()) problems_.resize(total);
  sorted_ = total;
  WriteCount();
}

void TFileList::SortBatchIn(std::size_t total) {
  std::vector<TSortItem> batch;
  batch.reserve(total - sorted_);
  // A first batch of short keys is sorted without keeping its keys: each is made for its prefix
  // (and made again for the few rows whose prefixes tie), and the keys are made only when a
  // later batch needs them to find its rows' places, so that the sort's own storage never stands
  // beside them and a list read in one batch (the command line's) never makes them at all. A
  // list of one row needs no key, so a single path never opens the collator.
  platform::TCollationKeys collation;
  std::string keyA, keyB;
  auto nameOf = [this](std::size_t row) {
    return std::string_view(names_).substr(rows_[row].NameAt, rows_[row].NameSize);
  };
  bool keysAfter = false;
  if (sort_ == TSortKey::Name && !keysMade_ && sorted_ == 0 && collation.HasAsciiKeys()) {
    keysAfter = true;
    for (std::size_t i = 0; i < total && keysAfter; ++i) {
      keyA.clear();
      keysAfter = collation.AppendAscii(nameOf(i), keyA);
      if (keysAfter) batch.push_back(Turned(ItemOfKey(keyA.c_str(), i)));
    }
  }
  if (!keysAfter) {
    batch.clear();
    if (sort_ != TSortKey::Given) {
      MakeKeys(keysMade_ ? sorted_ : 0, total);
      keysMade_ = true;
    }
    for (std::size_t i = sorted_; i < total; ++i) batch.push_back(SortItemOf(i));
  }
  // The order of two rows whose prefixes tie, by their keys as Before compares them.
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (!keysAfter) return Before(a, b);
    if (perFolder_ && folderRank_[rows_[a].Folder] != folderRank_[rows_[b].Folder])
      return folderRank_[rows_[a].Folder] < folderRank_[rows_[b].Folder];
    keyA.clear();
    keyB.clear();
    collation.AppendAscii(nameOf(a), keyA);
    collation.AppendAscii(nameOf(b), keyB);
    const int byKey = std::strcmp(keyA.c_str(), keyB.c_str());
    if (byKey != 0) return reverse_ ? byKey > 0 : byKey < 0;
    return nameOf(a) < nameOf(b);
  };
  // A merge sort: paths mostly come in an order close to the list's (a sorted listing, a name or
  // two out of place), where a quicksort's pivots can fail level after level (a million sorted
  // names with one at the end took four times as long as the same names in order). Being
  // stable, it keeps rows of equal names in the order they were added.
  std::stable_sort(batch.begin(), batch.end(), [&](const TSortItem& a, const TSortItem& b) {
    if (perFolder_) {
      const std::uint32_t rankA = folderRank_[rows_[a.Row].Folder];
      const std::uint32_t rankB = folderRank_[rows_[b.Row].Folder];
      if (rankA != rankB) return rankA < rankB;
    }
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
    if (a.More != b.More) return a.More < b.More;
    return before(a.Row, b.Row);
  });
  MergeBatch(batch, total);
}

// The sorted batch merged with the rows already there (which go first among equal names: they
// were added earlier), and the rows put in that order. The batch is let go.
void TFileList::MergeBatch(std::vector<TSortItem>& batch, std::size_t total) {
  std::vector<std::uint32_t> order;
  order.reserve(total);
  std::uint32_t existing = 0;
  for (const TSortItem& item : batch) {
    while (existing < sorted_ && !Before(item.Row, existing)) order.push_back(existing++);
    order.push_back(item.Row);
  }
  while (existing < sorted_) order.push_back(existing++);
  std::vector<TSortItem>().swap(batch);
  ApplyOrder(order);
}

// rows_[k] becomes the row that was at order[k]; a finished place is marked by order[k] == k.
void TFileList::ApplyOrder(std::vector<std::uint32_t>& order) {
  if (!problems_.empty()) {
    problems_.resize(order.size());
    std::vector<TRowError> moved(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = problems_[order[k]];
    problems_ = std::move(moved);
  }
  if (!taken_.empty()) {
    taken_.resize(order.size());
    std::vector<TTakenTime> moved(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = taken_[order[k]];
    taken_ = std::move(moved);
  }
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    const TRow carried = rows_[start];
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      rows_[at] = rows_[from];
      order[at] = at;
      at = from;
    }
    rows_[at] = carried;
    order[at] = at;
  }
}

void TFileList::WriteCount() { Options.Count = std::to_string(sorted_); }

template <typename TEach>
void TFileList::ForEachNumbered(TEach&& each) const {
  if (!perFolder_) {
    each(std::size_t{0}, sorted_);
    return;
  }
  for (std::size_t first = 0; first < sorted_;) {
    const std::uint32_t rank = folderRank_[rows_[first].Folder];
    std::size_t end = first + 1;
    while (end < sorted_ && folderRank_[rows_[end].Folder] == rank) ++end;
    each(first, end - first);
    first = end;
  }
}

// A composer for a run of `rows` rows numbered together: a folder numbered on its own counts
// its own rows in the "of N" part, unless a Count was given for all.
TComposer TFileList::ComposerFor(std::size_t rows) const {
  const auto count = static_cast<std::int32_t>(rows);
  if (perFolder_ && folderCounts_) return TComposer(Options, count, count);
  return TComposer(Options, count);
}

std::string TFileList::ComposeNewName(std::size_t index) const {
  std::size_t first = 0, rows = sorted_;
  if (perFolder_) {
    const std::uint32_t rank = folderRank_[rows_[index].Folder];
    first = index;
    while (first > 0 && folderRank_[rows_[first - 1].Folder] == rank) --first;
    std::size_t end = index + 1;
    while (end < sorted_ && folderRank_[rows_[end].Folder] == rank) ++end;
    rows = end - first;
  }
  return ComposerFor(rows).Compose(static_cast<std::int32_t>(index - first), OldName(index));
}

TNewNames TFileList::ComposeNames() const {
  TNewNames names;
  names.Reserve(sorted_, names_.size() + sorted_ * 8);
  ForEachNumbered([&](std::size_t first, std::size_t rows) {
    const TComposer composer = ComposerFor(rows);
    for (std::size_t i = first; i < first + rows; ++i) {
      composer.AppendTo(names.Text(), static_cast<std::int32_t>(i - first), OldName(i));
      names.EndName();
    }
  });
  return names;
}

std::size_t TFileList::NumberedRows() const {
  std::size_t most = 0;
  ForEachNumbered([&](std::size_t, std::size_t rows) { most = std::max(most, rows); });
  return most;
}

void TFileList::Delete(const std::vector<std::size_t>& indexes) {
  std::vector<bool> keep(sorted_, true);
  for (std::size_t index : indexes) {
    if (index < keep.size()) keep[index] = false;
  }
  Retain(keep);
}

void TFileList::KeepFailedRows(const TRunOutcomes& outcomes) {
  std::vector<bool> keep(sorted_, false);
  std::vector<TRowError> problems(sorted_);
  for (std::size_t i = 0; i < sorted_ && i < outcomes.size(); ++i) {
    if (outcomes.Result(i) != TRenameResult::Failed) continue;
    keep[i] = true;
    problems[i] = outcomes.Error(i);
  }
  problems_ = std::move(problems);
  Retain(keep);
}

void TFileList::Retain(const std::vector<bool>& keep) {
  std::size_t out = 0;
  problemCount_ = 0;
  for (std::size_t i = 0; i < sorted_; ++i) {
    if (i < keep.size() && !keep[i]) continue;
    if (HasProblem(i)) ++problemCount_;
    rows_[out] = rows_[i];
    if (!problems_.empty()) problems_[out] = problems_[i];
    if (!taken_.empty()) taken_[out] = taken_[i];
    ++out;
  }
  rows_.resize(out);
  if (!problems_.empty()) problems_.resize(out);
  if (!taken_.empty()) taken_.resize(out);
  if (problemCount_ == 0) problems_.clear();
  sorted_ = out;
  if (out == 0) keysMade_ = false;
  Compact();
}

void TFileList::ReleaseSortKeys() {
  for (TRow& row : rows_) row.KeyAt = kNoKey;
  std::string().swap(keys_);
  keysMade_ = false;
}

// Folders no row names any more are let go (their pins closed); the buffers are rebuilt once
// the text of deleted rows outweighs the rest.
void TFileList::Compact() {
  std::vector<std::uint32_t> newIndex(folders_.size(), kNoKey);
  for (const TRow& row : rows_) newIndex[row.Folder] = 0;
  std::uint32_t next = 0;
  for (std::uint32_t& index : newIndex) {
    if (index == 0) index = next++;
  }
  if (next != folders_.size()) {
    std::vector<TPinnedFolder> kept;
    kept.reserve(next);
    for (std::size_t f = 0; f < folders_.size(); ++f) {
      if (newIndex[f] != kNoKey) kept.push_back(std::move(folders_[f]));
    }
    folders_ = std::move(kept);
    for (TRow& row : rows_) row.Folder = newIndex[row.Folder];
    if (!folderRank_.empty()) {
      std::vector<std::uint32_t> ranks(next);
      for (std::size_t f = 0; f < newIndex.size(); ++f) {
        if (newIndex[f] != kNoKey) ranks[newIndex[f]] = folderRank_[f];
      }
      folderRank_ = std::move(ranks);
    }
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint64_t> otherDevices;
    for (const auto& [key, device] : otherDevices_) {
      if (newIndex[key.first] != kNoKey) otherDevices[{newIndex[key.first], key.second}] = device;
    }
    otherDevices_ = std::move(otherDevices);
    std::map<std::pair<std::uint32_t, std::uint64_t>, TOwnFacts> linkFacts;
    for (const auto& [key, own] : linkFacts_) {
      if (newIndex[key.first] != kNoKey) linkFacts[{newIndex[key.first], key.second}] = own;
    }
    linkFacts_ = std::move(linkFacts);
    folderIndex_.clear();
    for (std::uint32_t f = 0; f < folders_.size(); ++f) folderIndex_.emplace(folders_[f].Text(), f);
    lastFolder_ = 0;
  }

  std::size_t liveNames = 0, liveKeys = 0;
  for (const TRow& row : rows_) {
    liveNames += row.NameSize;
    liveKeys += row.KeyAt == kNoKey ? 0 : std::strlen(KeyOf(row)) + 1;
  }
  if (liveNames * 2 + 64 >= names_.size() && liveKeys * 2 + 64 >= keys_.size()) return;
  std::string names, keys;
  names.reserve(liveNames);
  keys.reserve(liveKeys);
  for (TRow& row : rows_) {
    const std::uint32_t nameAt = static_cast<std::uint32_t>(names.size());
    names.append(names_, row.NameAt, row.NameSize);
    row.NameAt = nameAt;
    if (row.KeyAt != kNoKey) {
      const std::uint32_t keyAt = static_cast<std::uint32_t>(keys.size());
      keys.append(KeyOf(row), std::strlen(KeyOf(row)) + 1);
      row.KeyAt = keyAt;
    }
  }
  names_ = std::move(names);
  keys_ = std::move(keys);
}

}  // namespace sequora
