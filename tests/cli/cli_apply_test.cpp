// cli_apply_test: sequora-cli --apply on real files: what each row's outcome says, what is on
// disk afterwards, and the exit code.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "platform/FolderLock.h"

namespace sequora::test {
namespace {

struct TApplyCase {
  const char* Label;
  std::vector<std::string> Files;    // sorted; each holds "<name> content"
  std::vector<std::string> Folders;  // extra folders in the same place, not listed
  std::vector<std::string> Args;
  std::vector<std::string> Results;          // per row, in list order
  std::vector<std::string> Errors;           // per row: the exact reason, "*" any reason, "" none
  std::map<std::string, std::string> After;  // file name -> the old name whose content it holds
  int ExitCode;
};

void PrintTo(const TApplyCase& c, std::ostream* out) { *out << c.Label; }

class CliApply : public ::testing::TestWithParam<TApplyCase> {};

TEST_P(CliApply, RenamesAndReportsEachRow) {
  const TApplyCase& c = GetParam();
  TempDir dir;
  // The run tries every row, as the plan shows it or not: what it meets is the test.
  std::vector<std::string> args{"--apply", "--skip-problems", "--json"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  for (const std::string& name : c.Files) args.push_back(dir.Write(name, name + " content"));
  for (const std::string& name : c.Folders) dir.MakeDir(name);

  const TChildResult result = RunCli(args);
  EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, true);
  ASSERT_EQ(rows.size(), c.Results.size()) << result.Out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["old"].Text, c.Files[i]);
    EXPECT_EQ(rows[i]["result"].Text, c.Results[i]) << "row " << i << ": " << result.Out;
    if (c.Errors[i].empty()) {
      EXPECT_TRUE(rows[i]["error"].IsNull()) << "row " << i;
    } else if (c.Errors[i] == "*") {
      EXPECT_FALSE(rows[i]["error"].Text.empty()) << "row " << i;
    } else {
      EXPECT_EQ(rows[i]["error"].Text, c.Errors[i]) << "row " << i;
    }
  }

  // On disk: exactly the expected names, each with the content it should hold.
  std::map<std::string, std::string> onDisk;
  for (const TEntryName& entry : EntriesOf(dir.Path())) {
    if (entry.IsFolder) {
      EXPECT_TRUE(EntriesOf(dir.Path() / entry.Name).empty())
          << "something moved into " << Utf8(entry.Name);
      continue;
    }
    onDisk[Utf8(entry.Name)] = ReadBytes(dir.Path() / entry.Name).value_or("?");
  }
  std::map<std::string, std::string> expected;
  for (const auto& [name, source] : c.After) expected[name] = source + " content";
  EXPECT_EQ(onDisk, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliApply,
    ::testing::Values(TApplyCase{"AllRenamed",
                                 {"a.txt", "b.txt", "c.txt"},
                                 {},
                                 {"--count", "0", "--pad", "1", "--base", "   "},
                                 {"renamed", "renamed", "renamed"},
                                 {"", "", ""},
                                 {{"1.txt", "a.txt"}, {"2.txt", "b.txt"}, {"3.txt", "c.txt"}},
                                 0},
                      TApplyCase{"TargetStillThere",
                                 {"1.txt", "2.txt"},
                                 {},
                                 {"--start", "2", "--count", "0", "--pad", "1", "--base", "   ",
                                  "--order", "list"},
                                 {"failed", "renamed"},
                                 {"*", ""},
                                 {{"1.txt", "1.txt"}, {"3.txt", "2.txt"}},
                                 1},
                      TApplyCase{"SameNameUnchanged",
                                 {"1.txt", "b.txt"},
                                 {},
                                 {"--count", "0", "--base", "   "},
                                 {"unchanged", "renamed"},
                                 {"", ""},
                                 {{"1.txt", "1.txt"}, {"2.txt", "b.txt"}},
                                 0},
                      // A name the run refuses is reported with its reason; which names those are
                      // is the core's own test.
                      TApplyCase{"SlashNeverMovesIntoASubfolder",
                                 {"a.txt", "b.txt"},
                                 {"1", "2"},
                                 {"--of", "/"},
                                 {"failed", "failed"},
                                 {"Invalid filename", "Invalid filename"},
                                 {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}},
                                 1}),
    TByLabel());

// The same file named twice, by two paths, is one row: renamed once, nothing failed.
TEST(CliApplySameFileTwice, IsOneRowRenamedOnce) {
  TempDir dir;
  const std::string file = dir.Write("2Q", "q");
  const std::string again = Utf8(dir.Path() / "." / "2Q");
  const TChildResult result = RunCli({"--apply", "--json", "--count", "0", "--base", "Q", "--sep",
                                      "", "--pad", "1", "--spaces", "keep", "--", file, again});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, true);
  ASSERT_EQ(rows.size(), 1u) << result.Out;
  EXPECT_EQ(rows[0]["result"].Text, "renamed");
  EXPECT_EQ(ReadBytes(FsPath(dir / "1Q")), "q");
}

// Piped, --apply writes one table: the plan's columns with each row's result and error; the
// counts go to standard error.
TEST(CliApplyTable, OneTableOfOutcomesThenCounts) {
  TempDir dir;
  const std::string one = dir.Write("a.txt", "one");
  const std::string two = dir.Write("b.txt", "two");
  const std::string taken = dir.Write("3.txt", "taken");
  const TChildResult result = RunCli({"--apply", "--skip-problems", "--start", "2", "--count", "0",
                                      "--pad", "1", "--base", "   ", one, two});
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  const std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 3u) << result.Out;
  EXPECT_EQ(lines[0],
            "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged\tresult\terror");
  const std::vector<std::string> first = Fields(lines[1]);
  const std::vector<std::string> second = Fields(lines[2]);
  ASSERT_EQ(first.size(), 11u) << lines[1];
  ASSERT_EQ(second.size(), 11u) << lines[2];
  EXPECT_EQ((std::vector<std::string>{first[1], first[2], first[9]}),
            (std::vector<std::string>{"a.txt", "2.txt", "renamed"}));
  EXPECT_EQ((std::vector<std::string>{second[1], second[2], second[9]}),
            (std::vector<std::string>{"b.txt", "3.txt", "failed"}));
  EXPECT_EQ(second[7], "Name taken by a file that is not in the set");
  EXPECT_FALSE(second[10].empty());
  EXPECT_EQ(result.Err, "1 renamed, 0 unchanged, 1 failed\n");
  EXPECT_EQ(ReadBytes(FsPath(dir / "2.txt")), "one");
  EXPECT_EQ(ReadBytes(FsPath(taken)), "taken");
}

// A listed folder replaced between the plan and the run: the program has written the start of
// its report and waits for the runs folder, which the test holds, when the folder is moved aside
// and its path made to lead to another folder holding files of the same names (a link on POSIX;
// the other folder moved there on Windows). No file is renamed, neither in the folder now at the
// path nor in the one listed, and every row says why.
TEST(CliApplyFolderSwap, ReplacedFolderFailsEveryRowAndRenamesNothing) {
  TempDir dir;
  dir.MakeDir("d");
  dir.MakeDir("other");
  // Long names, so that the plan outgrows any pipe's buffer and the program has to wait.
  constexpr int kFiles = 2000;
  std::string list;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name =
        "listed file " + std::to_string(100000 + i) + " " + std::string(150, 'x') + ".txt";
    list += dir.Write("d/" + name, "listed " + name) + "\n";
    dir.Write("other/" + name, "other " + name);
    names.push_back(name);
  }
  const std::string listFile = dir.Write("list.txt", list);

  TChildRun run;
  run.Args = {"--apply", "--count",      "0",     "--base", "   ", "--spaces",
              "keep",    "--files-from", listFile};
  // The runs folder as a run makes it: ours alone.
  const fs::path runs = DefaultStateFolder() /
#ifdef _WIN32
                        "Sequora" / "runs";
#else
                        "sequora" / "runs";
#endif
  fs::create_directories(runs);
  for (const fs::path& own : {runs.parent_path(), runs}) {
    fs::permissions(own, fs::perms::owner_all);
  }
  platform::TFolderLock held(runs.string());
  ASSERT_TRUE(held.TryTake());
  bool swapped = false;
  run.AfterFirstOutput = [&] {
    fs::rename(dir.Path() / "d", dir.Path() / "d.old");
#ifdef _WIN32
    fs::rename(dir.Path() / "other", dir.Path() / "d");
#else
    fs::create_directory_symlink(dir.Path() / "other", dir.Path() / "d");
#endif
    swapped = true;
    held.Release();
  };
  const TChildResult result = RunCliWith(run);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  const std::vector<std::string> lines = Lines(result.Out);
  ASSERT_FALSE(lines.empty());
  // (It may have said that it waits for the runs folder first.)
  ASSERT_FALSE(result.Err.empty());
  EXPECT_EQ(Lines(result.Err).back(),
            "0 renamed, 0 unchanged, " + std::to_string(kFiles) + " failed");
  std::size_t explained = 0;
  for (const std::string& line : lines) {
    if (line.ends_with("\tfailed\tFolder moved or replaced since it was listed")) ++explained;
  }
  EXPECT_EQ(explained, static_cast<std::size_t>(kFiles));

  const fs::path otherNow = dir.Path() / (
#ifdef _WIN32
                                             "d"
#else
                                             "other"
#endif
                                         );
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(dir.Path() / "d.old" / FsPath(name)), "listed " + name);
    EXPECT_EQ(ReadBytes(otherNow / FsPath(name)), "other " + name);
  }
  EXPECT_EQ(EntriesOf(dir.Path() / "d.old").size(), names.size());
  EXPECT_EQ(EntriesOf(otherNow).size(), names.size());
}

}  // namespace
}  // namespace sequora::test
