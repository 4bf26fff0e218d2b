// FileList: compact rows read relative to pinned folders, each batch put in order by the list's
// order, the Count write, deletion.
#include "core/list/FileList.h"

#include <algorithm>
#include <thread>

#include "core/list/RunOutcomes.h"
#include "core/media/TakenTime.h"
#include "platform/CallPool.h"
#include "platform/DateTimeText.h"

namespace sequora {

namespace {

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
// the two sort together. A time the system cannot make local stays as it is.
TTakenTime InLocalTime(TTakenTime taken) {
  constexpr std::int64_t kMicrosPerSecond = 1000000;
  const std::int64_t seconds =
      taken.ClockMicros / kMicrosPerSecond - (taken.ClockMicros % kMicrosPerSecond < 0 ? 1 : 0);
  const auto local = platform::LocalTimeOfUnixSeconds(seconds);
  if (!local) return taken;
  const std::int64_t localMicros = ClockMicrosOf(*local);
  taken.ClockMicros = localMicros + (taken.ClockMicros - seconds * kMicrosPerSecond);
  taken.OffsetMinutes = static_cast<std::int16_t>((localMicros / kMicrosPerSecond - seconds) / 60);
  taken.HasOffset = true;
  taken.Utc = false;
  return taken;
}

}  // namespace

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

const std::string& TFileList::FolderText(std::size_t index) const {
  return folders_[FolderIndex(index)].Text();
}

const TPinnedFolder& TFileList::Folder(std::size_t index) const {
  return folders_[FolderIndex(index)];
}

bool TFileList::ShowsSizeAndTime(std::size_t index) const {
  return rows_.Rows[index].Flags & kSizeAndTime;
}

std::int64_t TFileList::Size(std::size_t index) const { return rows_.Rows[index].Size; }

std::optional<TLocalTime> TFileList::Time(std::size_t index) const {
  const TListRow& row = rows_.Rows[index];
  if (!(row.Flags & kHasTime)) return std::nullopt;
  return platform::LocalTimeOfStamp(row.Stamp);
}

std::int32_t TFileList::Attributes(std::size_t index) const { return rows_.Rows[index].Attributes; }

std::int32_t TFileList::AccessAtAdd(std::size_t index) const {
  const std::uint16_t flags = rows_.Rows[index].Flags;
  return (flags & kNotFound) ? kIoFileNotFound : (flags & kNotOpen) ? kIoFileNotOpen : kIoOk;
}

bool TFileList::HasTime(std::size_t index) const { return rows_.Rows[index].Flags & kHasTime; }

std::int64_t TFileList::Stamp(std::size_t index) const { return rows_.Rows[index].Stamp; }

TFileIdentity TFileList::Identity(std::size_t index) const {
  const TListRow& row = rows_.Rows[index];
  std::uint64_t device = folders_[row.Folder].Identity().Device;
  if (row.Flags & kOtherDevice) device = otherDevices_.at({row.Folder, row.FileIndex});
  return {device, row.FileIndex, row.Birth};
}

TExpectedFile TFileList::Expected(std::size_t index) const {
  const TListRow& row = rows_.Rows[index];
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

std::uint32_t TFileList::Links(std::size_t index) const { return rows_.Rows[index].Links; }

bool TFileList::HasProblem(std::size_t index) const {
  return !problems_.empty() && static_cast<bool>(problems_[index]);
}

const TRowError& TFileList::Problem(std::size_t index) const {
  static const TRowError kNone;
  return problems_.empty() ? kNone : problems_[index];
}

std::optional<TTakenTime> TFileList::Taken(std::size_t index) const {
  if (!(rows_.Rows[index].Flags & kHasTaken)) return std::nullopt;
  return rows_.Taken[index];
}

void TFileList::Prefetch(std::size_t index, std::size_t ahead) const {
  const TGrowingArray<TListRow>& rows = rows_.Rows;
  if (index + 2 * ahead < rows.size()) __builtin_prefetch(&rows[index + 2 * ahead]);
  // The nearer row's record came in `ahead` rows ago; its name is fetched now.
  if (index + ahead < rows.size())
    __builtin_prefetch(rows_.Names.data() + rows[index + ahead].NameAt);
}

TFileRow TFileList::Row(std::size_t index) const {
  const TListRow& row = rows_.Rows[index];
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
  TListRow& row = rows_.Rows[rows_.size() - 1];
  if (facts == TFacts::InOrder) {
    row.Flags = kFactsWait;
    ++waitingFacts_;
  } else {
    SetFacts(row, folders_[folder].ReadFacts(parts.Name));
    if (Sort() == TSortKey::Taken) ReadTaken(rows_.size() - 1);
  }
}

void TFileList::AppendRow(std::string_view name, std::uint32_t folder) {
  TListRow row;
  row.NameAt = Checked32(rows_.Names.size());
  row.NameSize = Checked32(name.size());
  Checked32(rows_.Names.size() + name.size());  // the name's end must be within reach too
  rows_.Names.append(name);
  row.Folder = folder;
  rows_.Rows.push_back(row);
}

void TFileList::SetFacts(TListRow& row, const platform::TEntryFacts& facts) {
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
  if (std::any_of(folders_.begin(), folders_.end(),
                  [](const TPinnedFolder& folder) { return folder.Traits().Remote; })) {
    ReadWaitingFactsInFlight(progress, platform::kCallsInFlight, 1024);
    return;
  }
  // Many local looks are shared out among the processors.
  if (waitingFacts_ >= kSharedLooks) {
    const std::size_t processors = std::min(4u, std::thread::hardware_concurrency());
    if (processors >= 2) {
      ReadWaitingFactsInFlight(progress, processors, kSharedLooks);
      return;
    }
  }
  const std::size_t total = waitingFacts_;
  std::size_t done = 0;
  for (std::size_t i = 0; i < rows_.size() && done < total; ++i) {
    TListRow& row = rows_.Rows[i];
    if (!(row.Flags & kFactsWait)) continue;
    SetFacts(row, folders_[row.Folder].ReadFacts(rows_.Name(i)));
    if (Sort() == TSortKey::Taken) ReadTaken(i);
    --waitingFacts_;
    if ((++done & 1023) == 0 && progress) progress(done, total);
  }
}

// The facts (and dates) of a chunk of rows read by `threads` threads at once, each a slice of
// the chunk, then set in the list's order here: where a folder is remote each look is a round
// trip, and many local looks are work for more than one processor.
void TFileList::ReadWaitingFactsInFlight(const TFactsProgress& progress, std::size_t threads,
                                         std::size_t chunkSize) {
  const std::size_t total = waitingFacts_;
  const bool dates = Sort() == TSortKey::Taken;
  std::vector<std::size_t> chunk;
  std::vector<platform::TEntryFacts> facts;
  std::vector<std::optional<TTakenTime>> taken;
  platform::TCallPool pool(threads);
  std::size_t done = 0;
  const auto readChunk = [&] {
    facts.assign(chunk.size(), {});
    pool.InSlices(chunk.size(), [&](std::size_t k) {
      facts[k] = folders_[rows_.Rows[chunk[k]].Folder].ReadFacts(rows_.Name(chunk[k]));
    });
    for (std::size_t k = 0; k < chunk.size(); ++k) SetFacts(rows_.Rows[chunk[k]], facts[k]);
    if (dates) {
      taken.assign(chunk.size(), std::nullopt);
      pool.InSlices(chunk.size(), [&](std::size_t k) { taken[k] = TakenOf(chunk[k]); });
      for (std::size_t k = 0; k < chunk.size(); ++k) SetTaken(chunk[k], taken[k]);
    }
    waitingFacts_ -= chunk.size();
    for (std::size_t k = 0; k < chunk.size(); ++k) {
      if ((++done & 1023) == 0 && progress) progress(done, total);
    }
    chunk.clear();
  };
  for (std::size_t i = 0; i < rows_.size() && done + chunk.size() < total; ++i) {
    if (!(rows_.Rows[i].Flags & kFactsWait)) continue;
    chunk.push_back(i);
    if (chunk.size() == chunkSize) readChunk();
  }
  readChunk();
}

// Only a file that could be read when its facts were is opened again for its date.
std::optional<TTakenTime> TFileList::TakenOf(std::size_t index) const {
  const TListRow& row = rows_.Rows[index];
  if ((row.Flags & kFolderIcon) || !(row.Flags & kSizeAndTime)) return std::nullopt;
  const platform::TReadOnlyFile file = folders_[row.Folder].OpenToRead(rows_.Name(index));
  if (!file.IsOpen()) return std::nullopt;
  TFileBytes bytes(file);
  return ReadTakenTime(bytes);
}

void TFileList::SetTaken(std::size_t index, const std::optional<TTakenTime>& taken) {
  if (rows_.Taken.size() < rows_.size()) rows_.Taken.resize(rows_.size());
  TListRow& row = rows_.Rows[index];
  row.Flags &= static_cast<std::uint16_t>(~kHasTaken);
  if (!taken) return;
  rows_.Taken[index] = taken->Utc ? InLocalTime(*taken) : *taken;
  row.Flags |= kHasTaken;
}

void TFileList::ReadTaken(std::size_t index) { SetTaken(index, TakenOf(index)); }

// The batch is sorted in by the list's order, which needs the facts (and the dates) before it
// when it orders by time, size or date taken; any other order is made first, and the facts
// read in it.
void TFileList::EndBatch(const TFactsProgress& progress) {
  const std::size_t total = rows_.size();
  if (total == sorted_) return;
  const bool orderNeedsFacts = order_.NeedsFacts();
  if (orderNeedsFacts) ReadWaitingFacts(progress);
  if (order_.PerFolder()) order_.RankFolders(folders_);
  if (total >= 2) {
    std::vector<std::uint32_t> order = order_.SortIn(rows_, sorted_);
    ApplyOrder(order);
  }
  if (!orderNeedsFacts) ReadWaitingFacts(progress);
  if (!problems_.empty()) problems_.resize(total);
  sorted_ = total;
  WriteCount();
}

// A finished place is marked by order[k] == k: the rows follow their cycles in place, so each
// row moves about once.
void TFileList::ApplyOrder(std::vector<std::uint32_t>& order) {
  if (!problems_.empty()) {
    problems_.resize(order.size());
    std::vector<TRowError> moved(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = problems_[order[k]];
    problems_ = std::move(moved);
  }
  std::vector<TTakenTime>& taken = rows_.Taken;
  if (!taken.empty()) {
    taken.resize(order.size());
    std::vector<TTakenTime> moved(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = taken[order[k]];
    taken = std::move(moved);
  }
  TGrowingArray<TListRow>& rows = rows_.Rows;
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    const TListRow carried = rows[start];
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      rows[at] = rows[from];
      order[at] = at;
      at = from;
    }
    rows[at] = carried;
    order[at] = at;
  }
}

void TFileList::WriteCount() { Options.Count = std::to_string(sorted_); }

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
  std::vector<TTakenTime>& taken = rows_.Taken;
  for (std::size_t i = 0; i < sorted_; ++i) {
    if (i < keep.size() && !keep[i]) continue;
    if (HasProblem(i)) ++problemCount_;
    rows_.Rows[out] = rows_.Rows[i];
    if (!problems_.empty()) problems_[out] = problems_[i];
    if (!taken.empty()) taken[out] = taken[i];
    ++out;
  }
  rows_.Rows.resize(out);
  if (!problems_.empty()) problems_.resize(out);
  if (!taken.empty()) taken.resize(out);
  if (problemCount_ == 0) problems_.clear();
  sorted_ = out;
  Compact();
  order_.RowsRemoved(rows_);
}

// Folders no row names any more are let go (their pins closed); the names are rebuilt once the
// names of deleted rows outweigh the rest.
void TFileList::Compact() {
  std::vector<std::uint32_t> newIndex(folders_.size(), kNoKey);
  for (const TListRow& row : rows_.Rows) newIndex[row.Folder] = 0;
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
    for (TListRow& row : rows_.Rows) row.Folder = newIndex[row.Folder];
    order_.RenumberFolders(newIndex, next);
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

  std::size_t liveNames = 0;
  for (const TListRow& row : rows_.Rows) liveNames += row.NameSize;
  if (liveNames * 2 + 64 >= rows_.Names.size()) return;
  std::string names;
  names.reserve(liveNames);
  for (TListRow& row : rows_.Rows) {
    const auto nameAt = static_cast<std::uint32_t>(names.size());
    names.append(rows_.Names, row.NameAt, row.NameSize);
    row.NameAt = nameAt;
  }
  rows_.Names = std::move(names);
}

}  // namespace sequora
