/*
 * Runs queued calls on a fixed set of threads. Start queues a call, a worker in Work runs it with
 * the mutex released, and its id then waits in a second queue for NextEnded. The mutex guards both
 * queues, running_ and closing_, but not open_, so Start, NextEnded and Abandon belong to one
 * thread.
 */
#include "platform/CallPool.h"

#include <algorithm>

namespace sequora::platform {

TCallPool::TCallPool(std::size_t threads) {
  threads_.reserve(std::max<std::size_t>(threads, 1));
  for (std::size_t k = 0; k < std::max<std::size_t>(threads, 1); ++k) {
    threads_.emplace_back([this] { Work(); });
  }
}

TCallPool::~TCallPool() {
  Abandon();
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wanted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TCallPool::Start(std::size_t id, std::function<void()> call) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.emplace_back(id, std::move(call));
  }
  ++open_;
  wanted_.notify_one();
}

std::size_t TCallPool::NextEnded() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [&] { return !endedIds_.empty(); });
  const std::size_t id = endedIds_.front();
  endedIds_.pop_front();
  --open_;
  return id;
}

void TCallPool::Abandon() {
  std::unique_lock lock(mutex_);
  // Calls not begun yet are never made.
  open_ -= waiting_.size();
  waiting_.clear();
  ended_.wait(lock, [&] { return running_ == 0; });
  open_ -= endedIds_.size();
  endedIds_.clear();
}

void TCallPool::InSlices(std::size_t count, const std::function<void(std::size_t)>& call) {
  // Rounded up, so there are never more slices than threads: 10 calls on 4 threads go out as 3, 3,
  // 3 and 1.
  const std::size_t slice = (count + threads_.size() - 1) / threads_.size();
  for (std::size_t first = 0; first < count; first += slice) {
    const std::size_t end = std::min(count, first + slice);
    Start(first, [&call, first, end] {
      for (std::size_t k = first; k < end; ++k) call(k);
    });
  }
  while (Open() > 0) NextEnded();
}

void TCallPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    auto [id, call] = std::move(waiting_.front());
    waiting_.pop_front();
    // Counted under the same lock as the removal, so Abandon cannot miss a call between queue and
    // count.
    ++running_;
    lock.unlock();
    call();
    lock.lock();
    --running_;
    endedIds_.push_back(id);
    ended_.notify_all();
  }
}

}  // namespace sequora::platform
