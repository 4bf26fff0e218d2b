// sequora-cli's runs: the record every --apply keeps, --history, --undo and --order safe.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "CliTestKit.h"
#include "platform/FolderLock.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

class CliRunsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStateFolder(state_.Path()); }
  void TearDown() override { SetStateFolder(DefaultStateFolder()); }

  // Files that hold their own names.
  std::vector<std::string> Files(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(dir_.Write(name, name));
    return paths;
  }
  std::string Content(const std::string& name) const { return ReadAll(FsPath(dir_ / name)); }
  // Where the children keep their runs' records.
  fs::path RunsFolder() const {
#ifdef _WIN32
    return state_.Path() / "Sequora" / "runs";
#else
    return state_.Path() / "sequora" / "runs";
#endif
  }
  // The run's history as table rows (without the heading).
  std::vector<std::vector<std::string>> History() {
    const TChildResult history = RunCli({"--history"});
    EXPECT_EQ(history.ExitCode, 0) << history.Err;
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(history.Out);
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(Fields(lines[i]));
    return rows;
  }

  TempDir dir_;
  TempDir state_;
  const std::vector<std::string> numbersOnly_ = {"--count", "0", "--pad", "1", "--base", "   "};
};

TEST_F(CliRunsTest, ARunIsRecordedListedAndTakenBackOnce) {
  std::vector<std::string> args = {"--apply", "--json"};
  args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt", "b.txt", "c.txt"})) args.push_back(path);
  const TChildResult apply = RunCli(args);
  ASSERT_EQ(apply.ExitCode, 0) << apply.Err;
  const auto document = ReadJsonDocument(apply.Out);
  ASSERT_TRUE(document);
  const std::string run = (*document)["run"].Text;
  EXPECT_FALSE(run.empty());
  EXPECT_EQ(Content("1.txt"), "a.txt");

  auto history = History();
  ASSERT_EQ(history.size(), 1u);
  // run, started, rows, renamed, failed, ended, undone, folders
  EXPECT_EQ(history[0][0], run);
  EXPECT_EQ(history[0][2], "3");
  EXPECT_EQ(history[0][3], "3");
  EXPECT_EQ(history[0][4], "0");
  EXPECT_EQ(history[0][5], "yes");
  EXPECT_EQ(history[0][6], "no");
  EXPECT_EQ(history[0][7], TableCell(dir_.FolderText()));

  // The undo's preview says what would go back, renaming nothing.
  const TChildResult preview = RunCli({"--undo", "--json"});
  ASSERT_EQ(preview.ExitCode, 0) << preview.Err << preview.Out;
  const auto planned = ReadJsonDocument(preview.Out);
  ASSERT_TRUE(planned);
  EXPECT_EQ(planned->Keys(),
            (std::vector<std::string>{"format", "kind", "run", "started", "folders", "folder_count",
                                      "rows", "counts"}));
  EXPECT_EQ((*planned)["kind"].Text, "undo plan");
  EXPECT_EQ((*planned)["folders"].Items.at(0).Text, dir_.FolderText());
  ASSERT_EQ((*planned)["rows"].Items.size(), 3u);
  for (const TJson& row : (*planned)["rows"].Items) {
    EXPECT_EQ(row.Keys(),
              (std::vector<std::string>{"index", "old", "new", "folder", "problem", "unchanged"}));
    EXPECT_EQ(row["problem"].Kind, TJson::TKind::Null);
  }
  EXPECT_EQ(Content("1.txt"), "a.txt");
  EXPECT_EQ(History()[0][6], "no");

  const TChildResult undo = RunCli({"--undo", "--apply", "--json"});
  ASSERT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
  const auto undone = ReadJsonDocument(undo.Out);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->Keys(),
            (std::vector<std::string>{"format", "kind", "run", "started", "folders", "folder_count",
                                      "rows", "counts", "stopped"}));
  EXPECT_EQ((*undone)["run"].Text, run);
  EXPECT_EQ((*undone)["counts"]["renamed"].Number, 3);
  ASSERT_EQ((*undone)["rows"].Items.size(), 3u);
  for (const TJson& row : (*undone)["rows"].Items) {
    EXPECT_EQ(row.Keys(),
              (std::vector<std::string>{"index", "old", "new", "folder", "result", "error"}));
    EXPECT_EQ(row["result"].Text, "renamed");
  }
  EXPECT_EQ(Content("a.txt"), "a.txt");
  EXPECT_EQ(Content("c.txt"), "c.txt");
  history = History();
  EXPECT_EQ(history[0][6], "yes");

  // A second undo, by the run's name: it says the run was undone already, and nothing moves.
  const TChildResult again = RunCli({"--undo", run, "--apply"});
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_EQ(again.Out, "run " + run + " was undone already; nothing was renamed\n");
  EXPECT_EQ(Content("a.txt"), "a.txt");
  // Without a name there is nothing left to take back.
  const TChildResult none = RunCli({"--undo", "--apply"});
  EXPECT_EQ(none.ExitCode, 2);
  EXPECT_NE(none.Err.find("undone already"), std::string::npos) << none.Err;
}

TEST_F(CliRunsTest, UndoSaysWhatItLeavesAlone) {
  std::vector<std::string> args = {"--apply"};
  args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt", "b.txt"})) args.push_back(path);
  ASSERT_EQ(RunCli(args).ExitCode, 0);
  // 2.txt renamed again since the run; a.txt's old name taken by a newcomer.
  fs::rename(FsPath(dir_ / "2.txt"), FsPath(dir_ / "elsewhere.txt"));
  dir_.Write("a.txt", "newcomer");
  const TChildResult undo = RunCli({"--undo", "--apply"});
  EXPECT_EQ(undo.ExitCode, 1);
  // The header and the rows; the counts go to standard error.
  const std::vector<std::string> lines = Lines(undo.Out);
  ASSERT_EQ(lines.size(), 3u) << undo.Out;
  EXPECT_EQ(undo.Err, "0 renamed back, 0 unchanged, 2 failed\n");
  // index, new, old, folder, result, error
  EXPECT_EQ(Fields(lines[1])[4], "failed");
  EXPECT_EQ(Fields(lines[1])[5], "its old name is taken now");
  EXPECT_EQ(Fields(lines[2])[4], "failed");
  EXPECT_EQ(Fields(lines[2])[5], "not found under its new name (renamed again or removed)");
  EXPECT_EQ(Content("1.txt"), "a.txt");
  EXPECT_EQ(Content("a.txt"), "newcomer");
  // The run is not undone: the listing says so, and nothing left to undo names it.
  EXPECT_EQ(History()[0][6], "partly");
  const TChildResult again = RunCli({"--undo", "--apply"});
  EXPECT_EQ(again.ExitCode, 2);
  EXPECT_EQ(again.Err,
            "sequora-cli: every recorded run has been undone or tried, but the last undo of run 1 "
            "left files alone (--undo 1 --apply tries them again)\n");
}

// Paths given relative to the working folder are recorded as absolute folders: the run is
// taken back from anywhere.
TEST_F(CliRunsTest, ARunOfRelativePathsIsTakenBackFromAnotherFolder) {
  Files({"sub/a.txt", "sub/b.txt"});
  TChildRun apply;
  apply.Args = {"--apply"};
  apply.Args.insert(apply.Args.end(), numbersOnly_.begin(), numbersOnly_.end());
  apply.Args.insert(apply.Args.end(), {"sub/a.txt", "./sub/b.txt"});
  apply.WorkingFolder = dir_.FolderText();
  const TChildResult applied = RunCliWith(apply);
  ASSERT_EQ(applied.ExitCode, 0) << applied.Err;
  EXPECT_EQ(Content("sub/2.txt"), "sub/b.txt");

  TChildRun undo;
  undo.Args = {"--undo", "--apply"};
  undo.WorkingFolder = state_.FolderText();
  const TChildResult undone = RunCliWith(undo);
  EXPECT_EQ(undone.ExitCode, 0) << undone.Err << undone.Out;
  EXPECT_EQ(Content("sub/a.txt"), "sub/a.txt");
  EXPECT_EQ(Content("sub/b.txt"), "sub/b.txt");
}

TEST_F(CliRunsTest, UndoAndHistoryNeedRecordedRuns) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"--undo"}, 2},           {{"--undo", "--apply"}, 2}, {{"--undo", "no-such-run"}, 2},
      {{"--undo", "a", "b"}, 2}, {{"--history", "x"}, 2},    {{"--undo", "--history"}, 2},
      {{"--history"}, 0},        {{"--no-wait", "x"}, 2},    {{"--history", "--no-wait"}, 2}};
  for (const Case& c : cases) {
    const TChildResult result = RunCli(c.args);
    EXPECT_EQ(result.ExitCode, c.exitCode) << c.args.back() << ": " << result.Err;
  }
}

// An option that would be ignored is refused, saying so, before anything is read or renamed.
TEST_F(CliRunsTest, OptionsThatMeanNothingForUndoOrHistoryAreRefused) {
  std::vector<std::string> apply = {"--apply"};
  apply.insert(apply.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt"})) apply.push_back(path);
  ASSERT_EQ(RunCli(apply).ExitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--undo", "--sort", "time"}, "--sort means nothing with --undo"},
      {{"--undo", "--base", "x"}, "--base means nothing with --undo"},
      {{"--undo", "--order", "list", "--apply"}, "--order means nothing with --undo"},
      {{"--undo", "--null"}, "--null means nothing with --undo"},
      {{"--undo", "--files-from", "-"}, "--files-from means nothing with --undo"},
      {{"--undo", "--no-record", "--apply"}, "--no-record means nothing with --undo"},
      {{"--undo", "--no-wait"}, "--no-wait goes with --undo --apply"},
      {{"--undo", "--json", "--quiet"}, "give one"},
      {{"--history", "--apply"}, "--apply means nothing with --history"},
      {{"--history", "--check"}, "--check means nothing with --history"},
      {{"--history", "-q"}, "--quiet means nothing with --history"},
  };
  for (const Case& c : cases) {
    const TChildResult result = RunCli(c.args);
    EXPECT_EQ(result.ExitCode, 2) << c.args[1];
    EXPECT_NE(result.Err.find(c.error), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(Content("1.txt"), "a.txt");
  EXPECT_EQ(History()[0][6], "no");
}

// The preview of an undo renames nothing; --check makes a file that cannot go back exit 1, as
// a plan's problem does; --apply then puts back what can go back.
TEST_F(CliRunsTest, UndoPreviewChecksAndRenamesNothing) {
  std::vector<std::string> apply = {"--apply"};
  apply.insert(apply.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt", "b.txt"})) apply.push_back(path);
  ASSERT_EQ(RunCli(apply).ExitCode, 0);
  dir_.Write("a.txt", "newcomer");
  for (const bool check : {false, true}) {
    std::vector<std::string> args{"--undo"};
    if (check) args.push_back("--check");
    const TChildResult preview = RunCli(args);
    EXPECT_EQ(preview.ExitCode, check ? 1 : 0) << preview.Err;
    // index, new, old, folder, problem, unchanged
    const std::vector<std::string> lines = Lines(preview.Out);
    ASSERT_EQ(lines.size(), 3u) << preview.Out;
    EXPECT_EQ(Fields(lines[1])[4], "its old name is taken now") << lines[1];
    EXPECT_EQ(Fields(lines[2])[4], "") << lines[2];
    EXPECT_EQ(Content("1.txt"), "a.txt");
    EXPECT_EQ(Content("2.txt"), "b.txt");
  }
  const TChildResult undo = RunCli({"--undo", "--apply"});
  EXPECT_EQ(undo.ExitCode, 1) << undo.Err;
  EXPECT_EQ(Content("b.txt"), "b.txt");
  EXPECT_EQ(Content("1.txt"), "a.txt");
}

// A run whose every row failed renamed nothing: asked to take it back, the program says so
// (whether previewed or applied) and records no undo of it.
TEST_F(CliRunsTest, ARunThatRenamedNothingSaysSo) {
  std::vector<std::string> apply = {"--apply", "--skip-problems", "--of", "/"};
  for (const std::string& path : Files({"a.txt", "b.txt"})) apply.push_back(path);
  ASSERT_EQ(RunCli(apply).ExitCode, 1);
  const std::string run = History().at(0).at(0);
  for (const bool act : {false, true}) {
    std::vector<std::string> args{"--undo", run};
    if (act) args.push_back("--apply");
    const TChildResult undo = RunCli(args);
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_EQ(undo.Err,
              "sequora-cli: run " + run + " renamed nothing: there is nothing to take back\n");
  }
  EXPECT_EQ(History()[0][6], "no");
  EXPECT_EQ(Content("a.txt"), "a.txt");
}

// While another run or undo of ours holds the runs folder, --no-wait refuses at once, saying
// what is under way and renaming nothing; once it has ended, the same command goes through.
TEST_F(CliRunsTest, NoWaitRefusesWhileAnotherRunIsUnderWay) {
  std::vector<std::string> apply = {"--apply", "--no-wait"};
  apply.insert(apply.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt"})) apply.push_back(path);
  // The runs folder as a run makes it: ours alone.
  fs::create_directories(RunsFolder());
  for (const fs::path& own : {RunsFolder().parent_path(), RunsFolder()}) {
    fs::permissions(own, fs::perms::owner_all);
  }
  const std::vector<std::vector<std::string>> commands = {
      apply,
      {"--undo", "--apply", "--no-wait"},
      {"--no-journal", "--no-wait", "--apply", apply.back()}};
  {
    platform::TFolderLock other(RunsFolder().string());
    ASSERT_TRUE(other.TryTake());
    other.Describe("run 9 in /elsewhere, process 1");
    for (const std::vector<std::string>& args : commands) {
      const TChildResult refused = RunCli(args);
      EXPECT_EQ(refused.ExitCode, 1) << args[0];
      EXPECT_EQ(refused.Err,
                "sequora-cli: another run or undo is under way (run 9 in /elsewhere, process 1); "
                "nothing was renamed\n");
      EXPECT_EQ(Content("a.txt"), "a.txt");
    }
  }
  const TChildResult applied = RunCli(apply);
  EXPECT_EQ(applied.ExitCode, 0) << applied.Err;
  EXPECT_EQ(Content("1.txt"), "a.txt");
  const TChildResult undone = RunCli({"--undo", "--apply", "--no-wait"});
  EXPECT_EQ(undone.ExitCode, 0) << undone.Err;
  EXPECT_EQ(Content("a.txt"), "a.txt");
}

// A record that cannot be written stops the run before anything is renamed; --no-journal runs
// without one.
TEST_F(CliRunsTest, NoRunWithoutItsRecordUnlessAskedFor) {
  const std::string notAFolder = state_.Write("state", "a file where the state folder should be");
  SetStateFolder(FsPath(notAFolder));
  std::vector<std::string> args = {"--apply"};
  args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt"})) args.push_back(path);
  const TChildResult refused = RunCli(args);
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("nothing was renamed"), std::string::npos) << refused.Err;
  EXPECT_EQ(Content("a.txt"), "a.txt");

  args.insert(args.begin() + 1, "--no-journal");
  EXPECT_EQ(RunCli(args).ExitCode, 0);
  EXPECT_EQ(Content("1.txt"), "a.txt");
}

// Before any run is recorded, --history lists none and --undo says there is nothing to take
// back; neither makes the runs folder.
TEST_F(CliRunsTest, NothingRecordedYetMakesNoRunsFolder) {
  const TChildResult history = RunCli({"--history"});
  EXPECT_EQ(history.ExitCode, 0) << history.Err;
  EXPECT_EQ(Lines(history.Out).size(), 1u) << history.Out;  // the heading alone
  const TChildResult undo = RunCli({"--undo", "--apply"});
  EXPECT_EQ(undo.ExitCode, 2);
  EXPECT_NE(undo.Err.find("no run has been recorded yet"), std::string::npos) << undo.Err;
  EXPECT_FALSE(Exists(RunsFolder().parent_path()));
}

// A damaged record is reported, not half-read: the rows that cannot be read are listed as
// such and left alone, the undo fails (exit 1), and --history marks the record damaged.
TEST_F(CliRunsTest, ADamagedRecordIsReportedNotHalfRead) {
  std::vector<std::string> args = {"--apply"};
  args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt", "b.txt"})) args.push_back(path);
  ASSERT_EQ(RunCli(args).ExitCode, 0);
  const fs::path runs = RunsFolder();
  std::vector<TEntryName> records = EntriesOf(runs);
  std::erase_if(records,
                [](const TEntryName& entry) { return entry.Name.extension() != ".jsonl"; });
  ASSERT_EQ(records.size(), 1u);
  std::string text = ReadAll(runs / records[0].Name);
  text[text.find("b.txt") + 1] = 'X';  // a changed byte in a name
  WriteBytes(runs / records[0].Name, text);

  const TChildResult undo = RunCli({"--undo", "--apply"});
  EXPECT_EQ(undo.ExitCode, 1) << undo.Err;
  const std::vector<std::string> lines = Lines(undo.Out);
  ASSERT_EQ(lines.size(), 3u) << undo.Out;
  for (const std::size_t row : {1, 2}) {
    EXPECT_EQ(Fields(lines[row])[4], "failed") << lines[row];
    EXPECT_EQ(Fields(lines[row])[5], "this row of the record cannot be read") << lines[row];
  }
  EXPECT_EQ(Lines(undo.Err).back(), "2 rows of the record cannot be read and were left alone");
  EXPECT_EQ(Content("1.txt"), "a.txt");
  EXPECT_EQ(Content("2.txt"), "b.txt");
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0][6], "damaged");
}

#ifndef _WIN32
// The runs folder is the user's own: one that others may write to is refused, with a clear
// message, before anything is renamed; and no undo is taken from it either.
#ifndef _WIN32
// A link given as an entry is renamed as the link (its target stays where it is) and taken back
// as the link: its record holds the link's own length, not its target's.
TEST_F(CliRunsTest, ALinkGivenAsAnEntryIsTakenBack) {
  dir_.Write("target.txt", "a target longer than the link's own text");
  ASSERT_EQ(::symlink("target.txt", (dir_.Path() / "link.txt").c_str()), 0);
  ASSERT_EQ(RunCli({"--apply", "--base", "Linked", "--count", "0", dir_ / "link.txt"}).ExitCode, 0);
  ASSERT_TRUE(fs::is_symlink(dir_.Path() / "1_-_Linked.txt"));
  const TChildResult undo = RunCli({"--undo", "--apply"});
  EXPECT_EQ(undo.ExitCode, 0) << undo.Out << undo.Err;
  EXPECT_TRUE(fs::is_symlink(dir_.Path() / "link.txt"));
  EXPECT_EQ(Content("link.txt"), "a target longer than the link's own text");
}
#endif

TEST_F(CliRunsTest, ARunsFolderOthersMayWriteIsRefused) {
  std::vector<std::string> args = {"--apply"};
  args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
  for (const std::string& path : Files({"a.txt"})) args.push_back(path);
  ASSERT_EQ(RunCli(args).ExitCode, 0);
  fs::permissions(RunsFolder(), fs::perms::others_write, fs::perm_options::add);
  // A new file, whose plan has no problem (1.txt is taken now).
  args.back() = Files({"b.txt"}).front();
  args.insert(args.end() - 1, {"--start", "5"});
  for (const std::vector<std::string>& refused :
       {args, std::vector<std::string>{"--undo", "--apply"}, std::vector<std::string>{"--undo"},
        std::vector<std::string>{"--history"}}) {
    const TChildResult result = RunCli(refused);
    EXPECT_EQ(result.ExitCode, 1) << refused[0];
    EXPECT_NE(result.Err.find("is not yours alone"), std::string::npos) << result.Err;
  }
  EXPECT_EQ(Content("1.txt"), "a.txt");
  EXPECT_EQ(Content("b.txt"), "b.txt");
}
#endif

// Renumbering in place: in list order 1 -> 2 meets the file still named 2; in the safe order the
// set moves up by one.
TEST_F(CliRunsTest, SafeOrderRenumbersInPlace) {
  for (const bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "safe" : "list");
    for (const auto& entry : EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    std::vector<std::string> args = {"--apply", "--start", "2", "--order", safe ? "safe" : "list"};
    args.insert(args.end(), numbersOnly_.begin(), numbersOnly_.end());
    for (const std::string& path : Files({"1", "2", "3"})) args.push_back(path);
    const TChildResult result = RunCli(args);
    EXPECT_EQ(result.ExitCode, safe ? 0 : 1) << result.Out << result.Err;
    if (safe) {
      EXPECT_EQ(Content("2"), "1");
      EXPECT_EQ(Content("3"), "2");
      EXPECT_EQ(Content("4"), "3");
    } else {
      EXPECT_EQ(Content("1"), "1");  // 1 -> 2 found 2 still there
    }
  }
  EXPECT_EQ(RunCli({"--order", "fast", "x"}).ExitCode, 2);
}

}  // namespace
}  // namespace sequora::test
