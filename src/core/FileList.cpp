// FileList: batch insertion at sorted places, the Count write, composition on demand, deletion.
#include "core/FileList.h"

#include <algorithm>

#include "core/Compose.h"
#include "platform/Collation.h"
#include "platform/DateTimeText.h"

namespace sequora {

namespace {

TFileRow MakeRow(TFileItem item) {
  TFileRow row;
  row.SortKey = platform::CollationKey(item.OldName);
  row.OldName = std::move(item.OldName);
  row.Folder = std::move(item.Folder);
  row.ImageIndex = item.ImageIndex;
  row.AttributeText = AttributeLetters(item.Attributes);
  row.ShowsSizeAndTime = !(item.Attributes & kAttrDirectory) && item.ReadError == 0;
  if (row.ShowsSizeAndTime) {
    row.Size = item.Size;
    row.Time = item.Time;
  }
  return row;
}

bool BySortKey(const TFileRow& a, const TFileRow& b) { return a.SortKey < b.SortKey; }

}  // namespace

std::string TFileRow::SizeText() const { return ShowsSizeAndTime ? std::to_string(Size) : std::string(); }

std::string TFileRow::TimeText() const {
  return ShowsSizeAndTime && Time ? platform::FormatDateTime(*Time) : std::string();
}

void TFileList::AddFile(const std::string& path) { AddListItem(ReadFileItem(path)); }

void TFileList::AddFiles(const std::vector<std::string>& paths) {
  std::vector<TFileRow> added;
  added.reserve(paths.size());
  for (const std::string& path : paths) added.push_back(MakeRow(ReadFileItem(path)));
  InsertBatch(std::move(added));
  WriteCount();
}

void TFileList::AddListItem(TFileItem item) {
  std::vector<TFileRow> added;
  added.push_back(MakeRow(std::move(item)));
  InsertBatch(std::move(added));
  WriteCount();
}

// One sort for the whole batch, then one merge with the rows already there. Both are stable, so
// rows with equal names keep the order in which they were added. The sort orders indexes and the
// rows then follow their cycles in place, so each row moves about once and no second array of
// rows is made for a first batch.
void TFileList::InsertBatch(std::vector<TFileRow> added) {
  if (added.empty()) return;
  std::vector<std::uint32_t> order(added.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return added[a].SortKey < added[b].SortKey;
  });
  // added[k] becomes the row at order[k]; a finished place is marked by order[k] == k.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    TFileRow carried = std::move(added[start]);
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      added[at] = std::move(added[from]);
      order[at] = at;
      at = from;
    }
    added[at] = std::move(carried);
    order[at] = at;
  }

  if (rows_.empty()) {
    rows_ = std::move(added);
    return;
  }
  std::vector<TFileRow> merged;
  merged.reserve(rows_.size() + added.size());
  auto existing = rows_.begin();
  for (TFileRow& row : added) {
    // Existing rows go first among equal names: they were added earlier.
    while (existing != rows_.end() && !BySortKey(row, *existing)) merged.push_back(std::move(*existing++));
    merged.push_back(std::move(row));
  }
  while (existing != rows_.end()) merged.push_back(std::move(*existing++));
  rows_ = std::move(merged);
}

void TFileList::WriteCount() { Options.Count = std::to_string(rows_.size()); }

std::string TFileList::ComposeNewName(std::size_t index) const {
  return TComposer(Options, static_cast<std::int32_t>(rows_.size()))
      .Compose(static_cast<std::int32_t>(index), rows_[index].OldName);
}

std::vector<std::string> TFileList::ComposeAllNames() const {
  const TComposer composer(Options, static_cast<std::int32_t>(rows_.size()));
  std::vector<std::string> names;
  names.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    names.push_back(composer.Compose(static_cast<std::int32_t>(i), rows_[i].OldName));
  }
  return names;
}

void TFileList::Delete(const std::vector<std::size_t>& indexes) {
  std::vector<bool> keep(rows_.size(), true);
  for (std::size_t index : indexes) {
    if (index < keep.size()) keep[index] = false;
  }
  Retain(keep);
}

void TFileList::KeepFailedRows(const std::vector<TRowOutcome>& outcomes) {
  std::vector<bool> keep(rows_.size(), false);
  for (std::size_t i = 0; i < rows_.size() && i < outcomes.size(); ++i) {
    if (outcomes[i].Result != TRenameResult::Failed) continue;
    keep[i] = true;
    rows_[i].Problem = outcomes[i].Error;
  }
  Retain(keep);
}

void TFileList::Retain(const std::vector<bool>& keep) {
  std::size_t out = 0;
  problemCount_ = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (i < keep.size() && !keep[i]) continue;
    if (!rows_[i].Problem.empty()) ++problemCount_;
    if (out != i) rows_[out] = std::move(rows_[i]);
    ++out;
  }
  rows_.resize(out);
}

}  // namespace sequora
