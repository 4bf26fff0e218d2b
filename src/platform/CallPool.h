// CallPool: a few threads that carry out calls which wait on a file system (a round trip to a
// server, or to a FUSE program), so that several of them are in flight at once. The thread that
// hands the calls out learns of each one's end in the order they end, and alone acts on it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sequora::platform {

// How many calls are kept in flight where a folder's file system is remote (TFolderTraits).
inline constexpr std::size_t kCallsInFlight = 16;

class TCallPool {
 public:
  // `threads`: how many calls are carried out at once (at least one).
  explicit TCallPool(std::size_t threads);
  // Waits for the calls handed out to end (their ends are not reported), then ends the threads.
  ~TCallPool();
  TCallPool(const TCallPool&) = delete;
  TCallPool& operator=(const TCallPool&) = delete;

  // Hands `call` out under `id`; it must not throw.
  void Start(std::size_t id, std::function<void()> call);
  // How many calls have been handed out and not yet reported as ended.
  std::size_t Open() const { return open_; }
  // Waits for a call to end and gives its id. Only while Open() > 0.
  std::size_t NextEnded();
  // Waits until every call handed out has ended, without reporting them (a stop that writes
  // nothing more: what the calls did is left for an undo to find).
  void Abandon();
  // Calls `call(k)` for every k below `count`, the range cut into one slice per thread, each
  // slice in its order on a thread of its own; returns when every slice has ended. Only while
  // no other call is open.
  void InSlices(std::size_t count, const std::function<void(std::size_t)>& call);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wanted_;  // a call waits, or the pool ends
  std::condition_variable ended_;   // a call ended
  std::deque<std::pair<std::size_t, std::function<void()>>> waiting_;
  std::deque<std::size_t> endedIds_;
  std::size_t running_ = 0;
  std::size_t open_ = 0;  // handed out and not reported (the handing thread's count)
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace sequora::platform
