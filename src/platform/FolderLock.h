// FolderLock: the lock of a state folder, held through an open file of it, so that the system
// drops it when the process that holds it ends in any way (killed too): a lock left behind never
// blocks. The holder may leave a line in the file that says what it does, for those who wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/StateFiles.h"

namespace sequora::platform {

// The lock's file in its folder.
inline constexpr std::string_view kLockFileName = "lock";

class TFolderLock {
 public:
  // Opens the lock file of `folder` (made the user's alone when missing), without taking the
  // lock. Throws TStateFileError when it cannot be made or opened, or is not the user's own.
  explicit TFolderLock(const std::string& folder);
  TFolderLock(TFolderLock&&) noexcept = default;
  TFolderLock& operator=(TFolderLock&&) noexcept = default;
  // Releases the lock when it is held.
  ~TFolderLock();

  // Takes the lock when no other holds it; false when another does. Throws TStateFileError.
  bool TryTake();
  // Takes the lock, waiting as long as another holds it. Throws TStateFileError.
  void Take();
  // The line the holder left (Describe); empty when it left none.
  std::string HolderText() const;
  // Leaves `text` (one line) for those who wait, in place of what this holder left before.
  // Worth doing, not needed: a failure is let be.
  void Describe(std::string_view text);
  // Leaves nothing and lets the lock go.
  void Release();
  const std::string& Path() const { return path_; }

 private:
  TUniqueHandle<TStateFileTraits> file_;
  std::string path_;
  bool held_ = false;
};

// The number of this process, as the system's tools show it.
std::uint64_t ProcessId();

}  // namespace sequora::platform
