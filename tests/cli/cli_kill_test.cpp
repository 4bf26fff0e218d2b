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

// What the child wrote, when it is kept.
struct TOutput {
  fs::path Out, Err;
};

// Starts sequora-cli and sends it `signal` once `arrivals` names have arrived in `folder` (a
// rename's target, or a link's); false when it ended otherwise (by itself first, or not by
// that signal). Its output goes to the files of `output`, or nowhere.
bool RunKilledAfter(const std::vector<std::string>& args, const fs::path& folder,
                    std::size_t arrivals, int signal = SIGKILL, const TOutput* output = nullptr) {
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
    const int out = output ? ::open(output->Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : null;
    const int err = output ? ::open(output->Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : null;
    ::dup2(out, 1);
    ::dup2(err, 2);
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
        killed = ::kill(child, signal) == 0;
      }
    }
    if (waits[1].revents & POLLIN) break;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ended);
  ::close(watch);
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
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
  if (c.Safe) {
    args.insert(args.end(), {"--order", "safe", "--start", "2"});
  } else {
    args.insert(args.end(), {"--order", "list"});
  }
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

// Ctrl-C, SIGTERM and SIGHUP during a run or its undo: the rename under way ends, the work
// takes no further step, records its end and says how far it came and how to go on, and the
// program then ends by the signal. The counts it prints are the files on the disk.
struct TSignalCase {
  std::string Label;
  int Signal;
  bool Undo;  // the signal stops the undo of a whole run, not the run
};
void PrintTo(const TSignalCase& c, std::ostream* out) { *out << c.Label; }

class CliSignalTest : public ::testing::TestWithParam<TSignalCase> {
 protected:
  void SetUp() override { SetStateFolder(state_.Path()); }
  void TearDown() override { SetStateFolder(DefaultStateFolder()); }
  TempDir dir_;
  TempDir state_;
  TempDir output_;
};

TEST_P(CliSignalTest, StopsBetweenRenamesAndSaysHowFarItCame) {
  const TSignalCase& c = GetParam();
  constexpr std::size_t kFiles = 2000;
  std::vector<std::string> args = {"--apply", "--count", "0", "--pad", "1", "--base", "   "};
  for (std::size_t i = 1; i <= kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "src-%04zu.dat", i);
    args.push_back(dir_.Write(name, name));
  }
  const TOutput output{output_.Path() / "out", output_.Path() / "err"};
  const auto onDisk = [&] {
    std::size_t renamed = 0;
    for (const TEntryName& entry : EntriesOf(dir_.Path()))
      renamed += Utf8(entry.Name).rfind("src-", 0) == 0 ? 0 : 1;
    return renamed;
  };
  if (c.Undo) {
    ASSERT_EQ(RunCli(args).ExitCode, 0);
  }
  const bool stopped = RunKilledAfter(c.Undo ? std::vector<std::string>{"--undo", "--apply"} : args,
                                      dir_.Path(), 100, c.Signal, &output);
  const std::string err = ReadAll(output.Err);
  // A machine fast enough to end the work before the signal is sent proves nothing here.
  if (!stopped) GTEST_SKIP() << "the work ended before the signal: " << err;
  const std::size_t moved = c.Undo ? kFiles - onDisk() : onDisk();
  EXPECT_GE(moved, 100u);
  EXPECT_LT(moved, kFiles);
  const std::string counts = std::to_string(moved) + (c.Undo ? " renamed back" : " renamed") +
                             ", 0 unchanged, 0 failed, " + std::to_string(kFiles - moved) +
                             " not tried\n";
  const std::string closing =
      c.Undo ? "sequora-cli --undo 1 --apply goes on with the rest.\n"
             : "Recorded as run 1; sequora-cli --undo 1 --apply takes back the " +
                   std::to_string(moved) + " files renamed.\n";
  EXPECT_EQ(err, counts + closing);
  // Standard output holds the whole table: a header and a row for every file.
  EXPECT_EQ(Lines(ReadAll(output.Out)).size(), kFiles + 1);

  // The run's end was recorded: the listing counts as the disk does, and an undo takes back
  // exactly what was done.
  const TChildResult history = RunCli({"--history", "--json"});
  const std::optional<TJson> runs = ReadJsonDocument(history.Out);
  ASSERT_TRUE(runs && (*runs)["runs"].Items.size() == 1) << history.Out;
  EXPECT_TRUE((*runs)["runs"].Items[0]["ended"].Flag);
  EXPECT_EQ((*runs)["runs"].Items[0]["renamed"].Number,
            static_cast<double>(c.Undo ? kFiles : moved));
  const TChildResult undo = RunCli({"--undo", "1", "--apply"});
  EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
  EXPECT_EQ(onDisk(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(TSignalCase{"InterruptARun", SIGINT, false},
                                           TSignalCase{"TerminateARun", SIGTERM, false},
                                           TSignalCase{"HangUpARun", SIGHUP, false},
                                           TSignalCase{"InterruptAnUndo", SIGINT, true},
                                           TSignalCase{"TerminateAnUndo", SIGTERM, true}),
                         TByLabel());

}  // namespace
}  // namespace sequora::test
#endif
