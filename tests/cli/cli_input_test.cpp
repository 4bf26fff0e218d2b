// cli_input_test: paths and numbers as users type them: a file given twice is one row, a folder
// typed with a trailing separator is that folder, "." ".." and a root are refused with what to
// give instead, numbers out of their field's range and slips in option names are usage errors
// that say what is accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// ---- paths that become rows -------------------------------------------------------------------

struct TRowsCase {
  const char* Label;
  // Arguments; "@x" stands for the path of x in the test's folder, "./x" and "x/" are given
  // relative to it (the child runs there).
  std::vector<std::string> Args;
  std::vector<std::string> Rows;  // the old names shown, in order
};

void PrintTo(const TRowsCase& c, std::ostream* out) { *out << c.Label; }

class CliInputRows : public ::testing::TestWithParam<TRowsCase> {};

TEST_P(CliInputRows, EachEntryIsOneRow) {
  const TRowsCase& c = GetParam();
  TempDir dir;
  dir.Write("a.jpg", "a");
  dir.Write("b.jpg", "b");
  dir.MakeDir("Photos");
  dir.Write("Photos/c.jpg", "c");
#ifndef _WIN32
  std::filesystem::create_directory_symlink(dir.Path() / "Photos", dir.Path() / "link");
#endif
  TChildRun run;
  run.Args = {"--json"};
  for (const std::string& arg : c.Args)
    run.Args.push_back(arg[0] == '@' ? dir / arg.substr(1) : arg);
  run.WorkingFolder = dir.Path().string();
  const TChildResult result = RunCliWith(run);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::vector<std::string> names;
  for (const TJson& row : JsonRows(result.Out, false)) names.push_back(row["old"].Text);
  EXPECT_EQ(names, c.Rows) << result.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CliInputRows,
    ::testing::Values(TRowsCase{"SameFileTwice", {"a.jpg", "./a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}},
                      TRowsCase{"RelativeAndAbsolute", {"@a.jpg", "a.jpg"}, {"a.jpg"}},
                      TRowsCase{"SamePathTwice", {"b.jpg", "a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}},
                      TRowsCase{"MissingNameTwice", {"gone.jpg", "./gone.jpg"}, {"gone.jpg"}},
                      TRowsCase{
                          "FolderWithTrailingSlash", {"Photos/", "a.jpg"}, {"a.jpg", "Photos"}},
                      TRowsCase{"FolderWithSlashes", {"@Photos//"}, {"Photos"}},
                      TRowsCase{"FolderTypedBothWays", {"Photos/", "Photos"}, {"Photos"}}
#ifndef _WIN32
                      ,
                      // Through a link to the folder: the same file of the same folder.
                      TRowsCase{"ThroughALinkedFolder", {"Photos/c.jpg", "link/c.jpg"}, {"c.jpg"}}
#endif
                      ),
    TByLabel());

// Two names of one file (hard links) are two entries of their folders: both stay rows.
TEST(CliInputLinks, SecondNameOfAFileIsARowOfItsOwn) {
#ifndef _WIN32
  TempDir dir;
  dir.Write("a.jpg", "a");
  std::filesystem::create_hard_link(dir.Path() / "a.jpg", dir.Path() / "b.jpg");
  const TChildResult result = RunCli({"--json", dir / "a.jpg", dir / "b.jpg"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(JsonRows(result.Out, false).size(), 2u) << result.Out;
#else
  GTEST_SKIP() << "hard links are made by the POSIX part of this test";
#endif
}

// ---- usage errors that say what to do ---------------------------------------------------------

struct TRefusedCase {
  const char* Label;
  std::vector<std::string> Args;  // "@" stands for a real file
  std::string Says;               // a part of the message
  std::string Input = {};         // standard input
};

void PrintTo(const TRefusedCase& c, std::ostream* out) { *out << c.Label; }

class CliInputRefused : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(CliInputRefused, ExitsTwoSayingWhatIsAccepted) {
  const TRefusedCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  std::vector<std::string> args;
  for (const std::string& arg : c.Args) args.push_back(arg == "@" ? file : arg);
  TChildRun run;
  run.Args = args;
  run.Input = c.Input;
  run.WorkingFolder = dir.Path().string();
  const TChildResult result = RunCliWith(run);
  EXPECT_EQ(result.ExitCode, 2) << result.Out;
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err.rfind("sequora-cli: ", 0), 0u) << result.Err;
  EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
  EXPECT_TRUE(Exists(FsPath(file)));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CliInputRefused,
    ::testing::Values(TRefusedCase{"Dot", {"--apply", ".", "@"}, "sequora-cli ./*"},
                      TRefusedCase{"DotSlash", {"./"}, "give the files inside it instead"},
                      TRefusedCase{"DotDot", {"..", "@"}, "--null --files-from -"},
                      TRefusedCase{"FolderDotDot", {"sub/.."}, "'.' or '..'"},
                      TRefusedCase{"Root", {"/"}, "a root folder, which cannot be renamed"},
                      TRefusedCase{"DotInAList",
                                   {"--files-from", "-", "@"},
                                   "give the files inside",
                                   "a.txt\n.\n"}),
    TByLabel());

INSTANTIATE_TEST_SUITE_P(
    Numbers, CliInputRefused,
    ::testing::Values(
        TRefusedCase{"StartLetters", {"--start", "abc", "@"}, "from 0 to 2147483647, not 'abc'"},
        TRefusedCase{"StartNegative", {"--start=-3", "@"}, "--start takes a whole number"},
        TRefusedCase{"StartPastTheField", {"--start", "2147483648", "@"}, "to 2147483647"},
        TRefusedCase{"StartHex", {"--start", "0x10", "@"}, "not '0x10'"},
        TRefusedCase{"StartEmpty", {"--start=", "@"}, "not ''"},
        TRefusedCase{"CountExponent", {"--count", "1e3", "@"}, "--count takes a whole number"},
        TRefusedCase{"CountHuge", {"--count", "99999999999999999999", "@"}, "to 2147483647"},
        TRefusedCase{
            "PadNegative", {"--pad", "-1", "@"}, "--pad takes a whole number from 0 to 255"},
        TRefusedCase{"PadTooWide", {"--pad", "256", "@"}, "from 0 to 255, not '256'"},
        TRefusedCase{"LastNumberPastTheField",
                     {"--start", "2147483647", "@", "other"},
                     "numbers past 2147483647"},
        TRefusedCase{"OfNumberPastTheField",
                     {"--start", "2147483000", "--count", "1000", "@"},
                     "numbers past 2147483647"}),
    TByLabel());

INSTANTIATE_TEST_SUITE_P(
    Options, CliInputRefused,
    ::testing::Values(TRefusedCase{"Slip", {"--aply", "@"}, "did you mean --apply?"},
                      TRefusedCase{"Swapped", {"--josn", "@"}, "did you mean --json?"},
                      TRefusedCase{"OneDash", {"-apply", "@"}, "did you mean --apply?"},
                      TRefusedCase{"Shortened", {"--hist"}, "did you mean --history?"},
                      TRefusedCase{
                          "ShortenedWithValue", {"--files=x", "@"}, "did you mean --files-from?"},
                      TRefusedCase{"FarFromAny", {"--frobnicate", "@"}, "unknown option"}),
    TByLabel());

TEST(CliInputRefusedFar, NoGuessForANameFarFromEveryOption) {
  const TChildResult result = RunCli({"--frobnicate", "x"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_EQ(result.Err.find("did you mean"), std::string::npos) << result.Err;
}

TEST(CliInputHelp, ShortHelpIsHelp) {
  const TChildResult shortHelp = RunCli({"-h"});
  const TChildResult help = RunCli({"--help"});
  EXPECT_EQ(shortHelp.ExitCode, 0);
  EXPECT_EQ(shortHelp.Out, help.Out);
  EXPECT_EQ(shortHelp.Err, "");
}

}  // namespace
}  // namespace sequora::test
