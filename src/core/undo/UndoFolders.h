// UndoFolders: the folders of a recorded run, found again for an undo: by their recorded path
// when it still leads to them, else through a folder that the run itself renamed (a folder and
// its contents renamed in one run), and never a folder that something else put in their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/RecordedRun.h"
#include "platform/PinnedFolder.h"

namespace sequora {

// Whether `found` is the folder `recorded` says, its device aside (a file system mounted again
// gets another device number), by the folder's rule: the same inode, and the same birth where
// both are known (InodeBirth); the same inode (InodeSizeTime: a birth time may change when an
// overlay copies the folder up); the same birth where both are known (SizeTime, whose inode
// numbers may be made up by name: such a folder is found by its path).
bool SameFolderOnAnyDevice(const TRecordedFolder& recorded, const platform::TFileIdentity& found);

class TUndoFolders {
 public:
  explicit TUndoFolders(const TRecordedRun& run);

  struct TFolder {
    std::optional<platform::TPinnedFolder> Pin;  // open, and the folder the run renamed in
    // The recorded device and the one it has now: files on the recorded device are looked for
    // on the new one.
    std::uint64_t RecordedDevice = 0;
    std::uint64_t DeviceNow = 0;
    // How many folders renamed by the run lie between it and a folder found by its path: its
    // rows go back before the row that renames the folder they are in.
    int Level = 0;
  };

  // The folder `index` of the record, found now (Pin empty when it cannot be).
  const TFolder& Folder(std::uint32_t index);

  // What a row's name must hold now, in folder `index`: the file as the run saw it, with the
  // device it has now, told apart by the folder's recorded rule.
  platform::TExpectedFile Expected(std::uint32_t index, const TRecordedRow& row);

  // Where a row's file is now among the names the run (and earlier undos) gave it, if anywhere:
  // its new name, its temporary names, its old name (in that order).
  std::optional<std::string> NameHolding(std::size_t ordinal);

 private:
  enum class TState : std::uint8_t { New, Resolving, Done };
  void Resolve(std::uint32_t index);
  bool ResolveByPath(std::uint32_t index);
  bool ResolveThroughRenamedFolder(std::uint32_t index);
  void IndexRenamedPaths();

  const TRecordedRun& run_;
  std::vector<TFolder> folders_;
  std::vector<TState> states_;
  // Every row's old path (its folder's path and its old name), made when first needed.
  std::unordered_map<std::string, std::size_t> rowByOldPath_;
  bool indexed_ = false;
};

}  // namespace sequora
