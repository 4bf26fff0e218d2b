// ways: the checks and renames of one folder in the ways a checked run could take, to show which
// of them pays on a given machine. Lists FOLDER, sorts the names and looks at each file once (the
// plan's look: inode and birth time), then, timed, gives every file "<number padded to 6><ext>"
// with a rename that never replaces, each right after a look that finds the file unchanged:
//   serial       look, rename, next file (what a run does in one folder)
//   pipelined    a second thread looks at the next file while the first renames
//   ahead        a second thread looks up to 32 files ahead of the renames
//   interleaved  two threads, each looking at and renaming every other file
//   uring        io_uring: the looks of 64 files in one submission, then their renames
//   uring-linked the same, each submission's calls linked to run in order
// Prints "WAY wall_ms cpu_ms failed": the time of the renaming part alone, and the process's
// processor time over it (its threads and the kernel's workers for its ring included).
//   apply_ways WAY FOLDER
#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TFile {
  std::string From;
  std::string To;
  std::uint64_t Inode = 0;
  statx_timestamp Birth{};
};

bool Same(const struct statx& now, const TFile& file) {
  return now.stx_ino == file.Inode && now.stx_btime.tv_sec == file.Birth.tv_sec &&
         now.stx_btime.tv_nsec == file.Birth.tv_nsec;
}

constexpr unsigned kMask = STATX_INO | STATX_BTIME;

bool LookAndRename(int folder, const TFile& file) {
  struct statx now {};
  return statx(folder, file.From.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &now) == 0 &&
         Same(now, file) &&
         renameat2(folder, file.From.c_str(), folder, file.To.c_str(), RENAME_NOREPLACE) == 0;
}

int Serial(int folder, const std::vector<TFile>& files) {
  int failed = 0;
  for (const TFile& file : files) failed += LookAndRename(folder, file) ? 0 : 1;
  return failed;
}

// Waits until `value` reaches at least `least`: a short spin (the other side is one system call
// away), then a sleep on the value.
void WaitFor(const std::atomic<std::uint32_t>& value, std::uint32_t least) {
  for (int spin = 0; spin < 200; ++spin) {
    if (value.load(std::memory_order_acquire) >= least) return;
    __builtin_ia32_pause();
  }
  for (std::uint32_t now = value.load(std::memory_order_acquire); now < least;
       now = value.load(std::memory_order_acquire)) {
    value.wait(now, std::memory_order_acquire);
  }
}

// A second thread looks at the files ahead of the renames: up to `most` files ahead of the last
// rename done, and once there it sleeps until only `least` are left ahead. (One file ahead: it
// looks at the next file while the current one is renamed.)
int LookedAhead(int folder, const std::vector<TFile>& files, std::uint32_t most,
                std::uint32_t least) {
  std::vector<char> same(files.size(), 0);
  // Counters of 32 bits, which the system can sleep on directly.
  std::atomic<std::uint32_t> looked{0};
  std::atomic<std::uint32_t> renamed{0};
  const auto count = static_cast<std::uint32_t>(files.size());
  std::thread looker([&] {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i >= renamed.load(std::memory_order_acquire) + most) WaitFor(renamed, i - least);
      struct statx now {};
      same[i] = statx(folder, files[i].From.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &now) == 0 &&
                Same(now, files[i]);
      looked.store(i + 1, std::memory_order_release);
      looked.notify_one();
    }
  });
  int failed = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    WaitFor(looked, i + 1);
    const bool ok = same[i] && renameat2(folder, files[i].From.c_str(), folder, files[i].To.c_str(),
                                         RENAME_NOREPLACE) == 0;
    failed += ok ? 0 : 1;
    renamed.store(i + 1, std::memory_order_release);
    renamed.notify_one();
  }
  looker.join();
  return failed;
}

int Interleaved(int folder, const std::vector<TFile>& files) {
  std::atomic<int> failed{0};
  auto every = [&](std::size_t first) {
    for (std::size_t i = first; i < files.size(); i += 2) {
      if (!LookAndRename(folder, files[i])) failed.fetch_add(1);
    }
  };
  std::thread second(every, 1);
  every(0);
  second.join();
  return failed.load();
}

// A bare ring: submission and completion queues mapped, one batch in flight at a time.
class TRing {
 public:
  explicit TRing(unsigned entries) {
    io_uring_params params{};
    fd_ = static_cast<int>(syscall(__NR_io_uring_setup, entries, &params));
    if (fd_ < 0) return;
    const std::size_t sqSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const std::size_t cqSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    auto* sq = static_cast<char*>(mmap(nullptr, sqSize, PROT_READ | PROT_WRITE,
                                       MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQ_RING));
    auto* cq = static_cast<char*>(mmap(nullptr, cqSize, PROT_READ | PROT_WRITE,
                                       MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_CQ_RING));
    sqes_ = static_cast<io_uring_sqe*>(mmap(nullptr, params.sq_entries * sizeof(io_uring_sqe),
                                            PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_,
                                            IORING_OFF_SQES));
    sqTail_ = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
    sqMask_ = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
    sqArray_ = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
    cqHead_ = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
    cqTail_ = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
    cqMask_ = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
    cqes_ = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);
  }
  bool Ok() const { return fd_ >= 0; }
  io_uring_sqe& Next() {
    const unsigned slot = (*sqTail_ + pending_) & sqMask_;
    sqArray_[slot] = slot;
    ++pending_;
    io_uring_sqe& entry = sqes_[slot];
    std::memset(&entry, 0, sizeof entry);
    return entry;
  }
  // Submits what Next gave and waits for all of it; returns how many completed with an error.
  int SubmitAndWait(bool linked) {
    if (pending_ == 0) return 0;
    if (linked) {
      for (unsigned k = 0; k + 1 < pending_; ++k) {
        sqes_[(*sqTail_ + k) & sqMask_].flags |= IOSQE_IO_LINK;
      }
    }
    const unsigned count = pending_;
    __atomic_store_n(sqTail_, *sqTail_ + count, __ATOMIC_RELEASE);
    pending_ = 0;
    syscall(__NR_io_uring_enter, fd_, count, count, IORING_ENTER_GETEVENTS, nullptr, 0);
    int errors = 0;
    unsigned head = *cqHead_;
    for (unsigned seen = 0; seen < count;) {
      while (head != __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE)) {
        errors += cqes_[head & cqMask_].res < 0 ? 1 : 0;
        ++head;
        ++seen;
      }
      __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
      if (seen < count) {
        syscall(__NR_io_uring_enter, fd_, 0, count - seen, IORING_ENTER_GETEVENTS, nullptr, 0);
      }
    }
    return errors;
  }

 private:
  int fd_ = -1;
  io_uring_sqe* sqes_ = nullptr;
  unsigned* sqTail_ = nullptr;
  unsigned sqMask_ = 0;
  unsigned* sqArray_ = nullptr;
  unsigned* cqHead_ = nullptr;
  unsigned* cqTail_ = nullptr;
  unsigned cqMask_ = 0;
  io_uring_cqe* cqes_ = nullptr;
  unsigned pending_ = 0;
};

int Uring(int folder, const std::vector<TFile>& files, bool linked) {
  constexpr std::size_t kBatch = 64;
  TRing ring(2 * kBatch);
  if (!ring.Ok()) {
    std::perror("io_uring_setup");
    return static_cast<int>(files.size());
  }
  std::vector<struct statx> now(kBatch);
  int failed = 0;
  for (std::size_t base = 0; base < files.size(); base += kBatch) {
    const std::size_t count = std::min(kBatch, files.size() - base);
    for (std::size_t k = 0; k < count; ++k) {
      io_uring_sqe& look = ring.Next();
      look.opcode = IORING_OP_STATX;
      look.fd = folder;
      look.addr = reinterpret_cast<std::uintptr_t>(files[base + k].From.c_str());
      look.len = kMask;
      look.off = reinterpret_cast<std::uintptr_t>(&now[k]);
      look.statx_flags = AT_SYMLINK_NOFOLLOW;
    }
    ring.SubmitAndWait(linked);
    for (std::size_t k = 0; k < count; ++k) {
      const TFile& file = files[base + k];
      if (!Same(now[k], file)) {
        ++failed;
        continue;
      }
      io_uring_sqe& rename = ring.Next();
      rename.opcode = IORING_OP_RENAMEAT;
      rename.fd = folder;
      rename.addr = reinterpret_cast<std::uintptr_t>(file.From.c_str());
      rename.len = static_cast<unsigned>(folder);
      rename.addr2 = reinterpret_cast<std::uintptr_t>(file.To.c_str());
      rename.rename_flags = RENAME_NOREPLACE;
    }
    failed += ring.SubmitAndWait(linked);
  }
  return failed;
}

double Millis(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6;
}

double CpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string way = argc == 3 ? argv[1] : "";
  if (way != "serial" && way != "pipelined" && way != "ahead" && way != "interleaved" &&
      way != "uring" && way != "uring-linked") {
    std::fprintf(
        stderr, "usage: apply_ways serial|pipelined|ahead|interleaved|uring|uring-linked FOLDER\n");
    return 2;
  }
  DIR* listing = opendir(argv[2]);
  if (listing == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  const int folder = dirfd(listing);
  std::vector<TFile> files;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      files.push_back({entry->d_name, {}});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const TFile& a, const TFile& b) { return a.From < b.From; });
  for (std::size_t i = 0; i < files.size(); ++i) {
    TFile& file = files[i];
    struct statx facts {};
    if (statx(folder, file.From.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &facts) != 0) continue;
    file.Inode = facts.stx_ino;
    file.Birth = facts.stx_btime;
    const std::size_t dot = file.From.rfind('.');
    char number[32];
    std::snprintf(number, sizeof number, "%06zu", i + 1);
    file.To = number + (dot == std::string::npos ? std::string() : file.From.substr(dot));
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const double cpuStart = CpuMillis();
  const int failed = way == "serial"        ? Serial(folder, files)
                     : way == "pipelined"   ? LookedAhead(folder, files, 2, 1)
                     : way == "ahead"       ? LookedAhead(folder, files, 32, 16)
                     : way == "interleaved" ? Interleaved(folder, files)
                                            : Uring(folder, files, way == "uring-linked");
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  std::printf("%s %.0f %.0f %d\n", way.c_str(), Millis(start, end), CpuMillis() - cpuStart, failed);
  closedir(listing);
  return failed == 0 ? 0 : 1;
}
