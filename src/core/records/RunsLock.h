// RunsLock: runs and undos of ours exclude each other. Each holds the lock of its runs folder
// from before it reads or writes a record to its end, so that no two of them move the same files
// at once or append to the same record; the system drops the lock of a process that ends in any
// way, so a lock left behind never blocks. Listings (the history) take no lock.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "components/kcTypes.h"
#include "platform/FolderLock.h"

namespace sequora {

// What a run or an undo does while another run or undo of ours holds the runs folder.
struct TLockWait {
  // Waits for it to end; false: refuses at once with TRunsBusy (the window, which has no thread
  // to wait on, and sequora-cli --no-wait).
  bool Wait = true;
  // Told once, before waiting, what the other one is doing ("run 12 in /home/me/photos, process
  // 4242"; empty when it has not said yet).
  std::function<void(const std::string& holder)> Waiting;
};

// Another run or undo of ours holds the runs folder, and the caller asked not to wait for it.
// Nothing was read, recorded or renamed.
class TRunsBusy : public Exception {
 public:
  explicit TRunsBusy(std::string holder);
  // What the other one is doing, as it said (empty when it has not said yet).
  const std::string& Holder() const { return holder_; }

 private:
  std::string holder_;
};

// The lock of a runs folder, held from its taking to its end. Throws TRunsBusy (see TLockWait),
// or TRecordError when the lock cannot be taken (its file cannot be made or used).
class TRunsLock {
 public:
  TRunsLock(const std::string& folder, const TLockWait& wait);
  // Says what this holder does, for those who wait: `what` ("run 12", "the undo of run 12") in
  // `folder`, the first of `folders` in all, and the process ("run 12 in /home/me/photos,
  // process 4242").
  void Describe(std::string_view what, std::string_view folder, std::size_t folders);

 private:
  platform::TFolderLock lock_;
};

}  // namespace sequora
