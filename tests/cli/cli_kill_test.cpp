// sequora-cli killed at varied moments of a run and of its undo (SIGKILL, as a crash or a power
// cut of the program would end it): the next undo puts every file back under its own name.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// Starts sequora-cli and kills it once `arrivals` names have arrived in `folder` (a rename's
// target, or a link's); false when it ended by itself first.
bool RunKilledAfter(const std::vector<std::string>& args, const fs::path& folder,
                    std::size_t arrivals) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CREATE), 0);
  std::vector<std::string> all = {SEQUORA_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  EXPECT_GE(ended, 0);
  std::size_t seen = 0;
  bool killed = false;
  alignas(inotify_event) char events[64 * 1024];
  for (;;) {
    pollfd waits[2] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) continue;
    if (waits[0].revents & POLLIN) {
      const ssize_t got = ::read(watch, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        ++seen;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (seen >= arrivals && !killed) {
        killed = ::kill(child, SIGKILL) == 0;
      }
    }
    if (waits[1].revents & POLLIN) break;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ended);
  ::close(watch);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct TKillCase {
  std::string Label;
  bool Safe;               // renumber in place in the safe order, or new names in list order
  std::size_t RunKilled;   // names arrived before the run is killed
  std::size_t UndoKilled;  // and before the first undo is killed (0: not killed)
};
void PrintTo(const TKillCase& c, std::ostream* out) { *out << c.Label; }

class CliKillTest : public ::testing::TestWithParam<TKillCase> {
 protected:
  void SetUp() override { SetStateFolder(state_.Path()); }
  void TearDown() override { SetStateFolder(DefaultStateFolder()); }
  TempDir dir_;
  TempDir state_;
};

TEST_P(CliKillTest, TheNextUndoPutsEveryFileBack) {
  const TKillCase& c = GetParam();
  constexpr int kFiles = 2000;
  std::vector<std::string> names;
  std::vector<std::string> args = {"--apply", "--count", "0", "--pad", "1", "--base", "   "};
  if (c.Safe) args.insert(args.end(), {"--order", "safe", "--start", "2"});
  for (int i = 1; i <= kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, c.Safe ? "%d.dat" : "src-%04d.dat", i);
    names.push_back(name);
    args.push_back(dir_.Write(name, name));
  }
  const bool runKilled = RunKilledAfter(args, dir_.Path(), c.RunKilled);
  if (runKilled && !c.Safe) {
    // The listing counts what the run that died did: every file under a new name now.
    std::size_t renamed = 0;
    for (const TEntryName& entry : EntriesOf(dir_.Path()))
      renamed += Utf8(entry.Name).rfind("src-", 0) == 0 ? 0 : 1;
    const TChildResult history = RunCli({"--history", "--json"});
    const std::optional<TJson> runs = ReadJsonDocument(history.Out);
    ASSERT_TRUE(runs && (*runs)["runs"].Items.size() == 1) << history.Out;
    const TJson& run = (*runs)["runs"].Items[0];
    // A kill that lands after the run's last line finds it ended, with every file renamed.
    if (run["ended"].Flag) {
      EXPECT_EQ(renamed, static_cast<std::size_t>(kFiles)) << history.Out;
    }
    EXPECT_EQ(run["renamed"].Number, static_cast<double>(renamed)) << history.Out;
    EXPECT_GE(renamed, c.RunKilled);
  }
  bool undone = false;
  bool undoKilled = false;
  if (c.UndoKilled > 0) {
    undoKilled = RunKilledAfter({"--undo", "--apply"}, dir_.Path(), c.UndoKilled);
    undone = !undoKilled;
  }
  // A kill may come after the program's end (it ran faster than its renames were watched);
  // what is checked holds either way.
  RecordProperty("RunKilled", runKilled ? "yes" : "no");
  RecordProperty("UndoKilled", undoKilled ? "yes" : "no");
  if (!undone) {
    // The lock of the process killed went with it: this undo need not wait.
    const TChildResult undo = RunCli({"--undo", "--apply", "--no-wait"});
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
  }
  std::vector<std::string> present;
  for (const TEntryName& entry : EntriesOf(dir_.Path())) present.push_back(Utf8(entry.Name));
  std::sort(present.begin(), present.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(present, names);
  for (const std::string& name : names) {
    if (ReadAll(dir_.Path() / name) != name) {
      ADD_FAILURE() << name << " holds " << ReadAll(dir_.Path() / name);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    KilledAtVariedMoments, CliKillTest,
    ::testing::Values(TKillCase{"ListAfterTheFirst", false, 1, 0},
                      TKillCase{"ListHalfWay", false, 1000, 0},
                      TKillCase{"ListNearTheEndAndItsUndoToo", false, 1800, 300},
                      TKillCase{"SafeAfterTheFirst", true, 1, 0},
                      TKillCase{"SafeHalfWay", true, 1000, 0},
                      TKillCase{"SafeAndItsUndoEarly", true, 600, 20},
                      TKillCase{"SafeNearTheEndAndItsUndoHalfWay", true, 1800, 1000}),
    TByLabel());

}  // namespace
}  // namespace sequora::test
#endif
