// UndoFolders: the folders of a recorded run, found again for an undo.
#include "core/undo/UndoFolders.h"

#include "core/list/RowError.h"
#include "platform/FileNames.h"

namespace sequora {

namespace {

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !platform::IsPathSeparator(path.back())) path += platform::kPathSeparator;
  path += name;
  return path;
}

}  // namespace

bool SameFolderOnAnyDevice(const TRecordedFolder& recorded, const platform::TFileIdentity& found) {
  const platform::TFileIdentity& id = recorded.Identity;
  const bool sameBirth = id.Birth == 0 || found.Birth == 0 || id.Birth == found.Birth;
  switch (recorded.Rule) {
    case platform::TIdentityRule::InodeBirth: return id.Index == found.Index && sameBirth;
    case platform::TIdentityRule::InodeSizeTime: return id.Index == found.Index;
    case platform::TIdentityRule::SizeTime: return sameBirth;
    case platform::TIdentityRule::Size: return true;
  }
  return false;
}

TUndoFolders::TUndoFolders(const TRecordedRun& run)
    : run_(run), folders_(run.Folders.size()), states_(run.Folders.size(), TState::New) {}

const TUndoFolders::TFolder& TUndoFolders::Folder(std::uint32_t index) {
  Resolve(index);
  return folders_[index];
}

platform::TExpectedFile TUndoFolders::Expected(std::uint32_t index, const TRecordedRow& row) {
  const TFolder& folder = Folder(index);
  platform::TExpectedFile expected;
  expected.Identity = row.File;
  if (row.File.Device == folder.RecordedDevice) expected.Identity.Device = folder.DeviceNow;
  expected.Rule =
      index < run_.Folders.size() ? run_.Folders[index].Rule : platform::TIdentityRule::InodeBirth;
  if (row.HasSize) expected.Size = row.Size;
  expected.Written = row.Written;
  // Under a rule that looks at the last write, only a folder's row has neither length nor time.
  expected.IsFolder =
      expected.Rule != platform::TIdentityRule::InodeBirth && !row.HasSize && row.Written == 0;
  return expected;
}

void TUndoFolders::Resolve(std::uint32_t index) {
  if (states_[index] != TState::New) return;  // done, or a folder inside itself
  states_[index] = TState::Resolving;
  const TRecordedFolder& recorded = run_.Folders[index];
  folders_[index].RecordedDevice = recorded.Identity.Device;
  // Without its identity a folder cannot be told from another one at its path; and a recorded
  // folder path must be absolute (the run wrote it so): a relative one would mean another
  // folder in every working folder.
  if (recorded.Identity.Known() && platform::IsAbsolutePath(recorded.Path) &&
      !ResolveByPath(index)) {
    ResolveThroughRenamedFolder(index);
  }
  states_[index] = TState::Done;
}

bool TUndoFolders::ResolveByPath(std::uint32_t index) {
  const TRecordedFolder& recorded = run_.Folders[index];
  platform::TPinnedFolder pin(recorded.Path);
  // Found by the path it was recorded under, so the device may differ (mounted again).
  if (!pin.IsOpen() || !SameFolderOnAnyDevice(recorded, pin.Identity())) return false;
  folders_[index].DeviceNow = pin.Identity().Device;
  folders_[index].Pin.emplace(std::move(pin));
  return true;
}

void TUndoFolders::IndexRenamedPaths() {
  indexed_ = true;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    const TRecordedRow& row = run_.Rows[k];
    if (row.Damaged || row.Folder >= run_.Folders.size()) continue;
    rowByOldPath_.emplace(Join(run_.Folders[row.Folder].Path, run_.OldName(row)), k);
  }
}

// The folder's path leads elsewhere. If the path lies inside a folder that a row of this run
// renamed (or is that folder), the folder is looked for under that row's new name: reached
// from the row's own folder, name by name, and taken only if it is the recorded folder.
bool TUndoFolders::ResolveThroughRenamedFolder(std::uint32_t index) {
  if (!indexed_) IndexRenamedPaths();
  const std::string& path = run_.Folders[index].Path;
  for (std::size_t cut = path.size(); cut > 0; --cut) {
    if (cut != path.size() && !platform::IsPathSeparator(path[cut])) continue;
    const auto found = rowByOldPath_.find(path.substr(0, cut));
    if (found == rowByOldPath_.end()) continue;
    const TRecordedRow& row = run_.Rows[found->second];
    const TFolder& parent = Folder(row.Folder);
    if (!parent.Pin) return false;
    const auto current = NameHolding(found->second);
    if (!current) return false;
    platform::TPinnedFolder pin(*parent.Pin, *current);
    // The rest of the path, one name at a time.
    for (std::size_t at = cut; pin.IsOpen() && at < path.size();) {
      while (at < path.size() && platform::IsPathSeparator(path[at])) ++at;
      std::size_t end = at;
      while (end < path.size() && !platform::IsPathSeparator(path[end])) ++end;
      if (end > at) pin = platform::TPinnedFolder(pin, std::string_view(path).substr(at, end - at));
      at = end;
    }
    if (!pin.IsOpen() || !SameFolderOnAnyDevice(run_.Folders[index], pin.Identity())) {
      return false;
    }
    folders_[index].DeviceNow = pin.Identity().Device;
    folders_[index].Level = parent.Level + 1;
    folders_[index].Pin.emplace(std::move(pin));
    return true;
  }
  return false;
}

std::optional<std::string> TUndoFolders::NameHolding(std::size_t ordinal) {
  const TRecordedRow& row = run_.Rows[ordinal];
  const TFolder& folder = Folder(row.Folder);
  if (!folder.Pin || row.Damaged) return std::nullopt;
  const platform::TExpectedFile expected = Expected(row.Folder, row);
  auto holds = [&](std::string_view name) {
    if (name.empty() || !IsValidNewName(name)) return false;
    const auto found = folder.Pin->Identify(name);
    return found && platform::IsTheFile(expected, *found);
  };
  if (holds(run_.NewName(row))) return std::string(run_.NewName(row));
  if (holds(run_.Temporary(row))) return std::string(run_.Temporary(row));
  for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
    if (temporary.Ordinal == ordinal && holds(temporary.Name)) return temporary.Name;
  }
  if (holds(run_.OldName(row))) return std::string(run_.OldName(row));
  return std::nullopt;
}

}  // namespace sequora
