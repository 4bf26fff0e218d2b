// cli_options_test: sequora-cli's options reach the naming fields, path lists are read in order,
// and usage errors exit 2 with one line of explanation.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "base/Version.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// ---- the naming options -----------------------------------------------------------------------

struct TNamingCase {
  // Printed by PrintTo below when gtest shows the parameter, so a failure names its case.
  const char* Label;
  // Placed between "--json" and the three paths. An option left here without its value would take
  // the first path as that value.
  std::vector<std::string> Args;
  // Entry i is the new name for kThree[i], so each case needs three, in sorted order and not in
  // the order the paths are passed. With --start 9 the three files end at 11, which gives both the
  // total and the two-digit width (09_of_11), while --count 100 changes the total alone
  // (1_of_100).
  std::vector<std::string> Expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TNamingCase. Without it gtest would print the struct's raw bytes.
void PrintTo(const TNamingCase& c, std::ostream* out) { *out << c.Label; }

// In their sorted order.
const std::vector<std::string> kThree{"Beach Photo.JPG", "cat.txt", "notes"};

class CliNaming : public ::testing::TestWithParam<TNamingCase> {};

TEST_P(CliNaming, OptionsGiveTheFieldsTexts) {
  const TNamingCase& c = GetParam();
  TempDir dir;
  // JSON is asked for before the case's own options. ValueLikeAnOption therefore gets JSON however
  // its second "--json" is read, and only the names show that it was taken as the base text.
  std::vector<std::string> args{"--json"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  // Added last to first: the rows still come in sorted order.
  for (auto it = kThree.rbegin(); it != kThree.rend(); ++it) args.push_back(dir.Write(*it, *it));
  const TChildResult result = RunCli(args);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  // This has to be an ASSERT: the loop indexes kThree and Expected by row number, and extra rows
  // would read past their ends.
  ASSERT_EQ(rows.size(), c.Expected.size()) << result.Out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The paths went in as notes, cat.txt, Beach Photo.JPG, so matching kThree by index is what
    // proves the sorting.
    EXPECT_EQ(rows[i]["old"].Text, kThree[i]);
    EXPECT_EQ(rows[i]["new"].Text, c.Expected[i]) << "row " << i;
    EXPECT_EQ(rows[i]["folder"].Text, dir.FolderText());
  }
}

// Without options the fields hold their first-run texts, and Count the number of rows.
INSTANTIATE_TEST_SUITE_P(
    Defaults, CliNaming,
    ::testing::Values(TNamingCase{
        "FirstRun", {}, {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}}),
    TByLabel());

// Each option once against the first-run values, in both spellings, so a swapped or dropped
// option shows. How the fields make a name is the composer's own test.
INSTANTIATE_TEST_SUITE_P(
    EachOption, CliNaming,
    ::testing::Values(
        TNamingCase{"Start",
                    {"--start", "9"},
                    {"09_of_11_-_Unknown.jpg", "10_of_11_-_Unknown.txt", "11_of_11_-_Unknown"}},
        TNamingCase{
            "CountZero", {"--count=0"}, {"1_-_Unknown.jpg", "2_-_Unknown.txt", "3_-_Unknown"}},
        TNamingCase{"CountLarger",
                    {"--count", "100"},
                    {"1_of_100_-_Unknown.jpg", "2_of_100_-_Unknown.txt", "3_of_100_-_Unknown"}},
        TNamingCase{
            "Pad",
            {"--pad=3"},
            {"001_of_003_-_Unknown.jpg", "002_of_003_-_Unknown.txt", "003_of_003_-_Unknown"}},
        TNamingCase{
            "Of", {"--of", "+"}, {"1+3_-_Unknown.jpg", "2+3_-_Unknown.txt", "3+3_-_Unknown"}},
        TNamingCase{
            "Sep", {"--sep=~"}, {"1_of_3~Unknown.jpg", "2_of_3~Unknown.txt", "3_of_3~Unknown"}},
        TNamingCase{"Base",
                    {"--base", "Trip"},
                    {"1_of_3_-_Trip.jpg", "2_of_3_-_Trip.txt", "3_of_3_-_Trip"}},
        TNamingCase{"EmptyBaseByEquals",
                    {"--base="},
                    {"1_of_3_-_Beach_Photo.jpg", "2_of_3_-_cat.txt", "3_of_3_-_notes"}},
        TNamingCase{"KeepExt",
                    {"--keep-ext"},
                    {"1_of_3_-_Unknown.JPG", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"LowerExtAfterKeep",
                    {"--keep-ext", "--lower-ext"},
                    {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"SpacesKeep",
                    {"--spaces=keep"},
                    {"1 of 3 - Unknown.jpg", "2 of 3 - Unknown.txt", "3 of 3 - Unknown"}},
        TNamingCase{"SpacesRemove",
                    {"--spaces", "remove"},
                    {"1of3-Unknown.jpg", "2of3-Unknown.txt", "3of3-Unknown"}},
        TNamingCase{"SpacesUnderscore",
                    {"--spaces=keep", "--spaces", "underscore"},
                    {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"ValueLikeAnOption",
                    {"--base", "--json"},
                    {"1_of_3_-_--json.jpg", "2_of_3_-_--json.txt", "3_of_3_-_--json"}}),
    TByLabel());

// Both options succeed without a path, although a command line that has only --json is a usage
// error.
TEST(CliInfo, HelpAndVersionGoToStandardOutput) {
  const TChildResult version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The same text as the window's About box shows after "Version ".
  EXPECT_EQ(version.Out, std::string("sequora-cli ") + kVersionText + "\n");
  EXPECT_EQ(version.Err, "");
  const TChildResult help = RunCli({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // "starts with" check; the rest of the help text may change freely.
  EXPECT_EQ(help.Out.rfind("Usage: sequora-cli", 0), 0u) << help.Out;
  EXPECT_EQ(help.Err, "");
}

// ---- --files-from -----------------------------------------------------------------------------

struct TListCase {
  const char* Label;
  std::string Separator;  // between and after the listed paths
  // Adds --null. It has to agree with Separator: true goes with a NUL byte, false with line ends.
  bool Null;
  // True feeds the list to the child's standard input, false writes it to a file that the option
  // names.
  bool FromStdin;
};

void PrintTo(const TListCase& c, std::ostream* out) { *out << c.Label; }

class CliFilesFrom : public ::testing::TestWithParam<TListCase> {};

// The list holds b before a, and c.txt is a plain argument, yet the rows are expected as a, b, c
// because the plan is sorted. What the test shows is that each path arrives exactly once,
// whichever way it was given.
TEST_P(CliFilesFrom, ListedPathsFollowTheArguments) {
  const TListCase& c = GetParam();
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) dir.Write(name, name);
  // An empty entry between the two paths is skipped.
  const std::string list =
      (dir / "b.txt") + c.Separator + c.Separator + (dir / "a.txt") + c.Separator;
  std::vector<std::string> args{"--json"};
  if (c.Null) args.push_back("--null");
  std::string input;
  if (c.FromStdin) {
    // The two branches also cover both spellings of the option: joined by "=" here, as a separate
    // argument below.
    args.push_back("--files-from=-");
    input = list;
  } else {
    args.push_back("--files-from");
    // The list file lies in the same folder as the listed files, but must not become a row itself.
    args.push_back(dir.Write("list", list));
  }
  args.push_back(dir / "c.txt");
  const TChildResult result = RunCli(args, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  std::vector<std::string> names;
  for (const TJson& row : rows) names.push_back(row["old"].Text);
  // Comparing the whole vector catches an empty entry taken for a path, which would add a row, and
  // a carriage return left on a name. With "\r\n" the middle entry is a lone "\r" before the line
  // end is stripped.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"})) << result.Out;
  for (const TJson& row : rows) EXPECT_EQ(row["folder"].Text, dir.FolderText());
}

// The NUL separator is built with a count because a "\0" literal would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(Sources, CliFilesFrom,
                         ::testing::Values(TListCase{"Lines", "\n", false, false},
                                           TListCase{"LinesOnStdin", "\n", false, true},
                                           TListCase{"Nul", std::string(1, '\0'), true, false},
                                           TListCase{"NulOnStdin", std::string(1, '\0'), true,
                                                     true},
                                           TListCase{"CrLf", "\r\n", false, false},
                                           TListCase{"CrLfOnStdin", "\r\n", false, true}),
                         TByLabel());

// A path with a blank at its end is a path of its own, not trimmed.
TEST(CliFilesFromEdges, OnlyTheLineEndIsStripped) {
#ifndef _WIN32
  TempDir dir;
  // The inner Write creates the file "x " and returns its path, which becomes the only line of the
  // list.
  const std::string list = dir.Write("list", dir.Write("x ", "x") + "\n");
  const TChildResult result = RunCli({"--json", "--files-from", list});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["old"].Text, "x ");
  // A trimmed path would point to "x", which does not exist, and the row would then carry a
  // problem.
  EXPECT_TRUE(rows[0]["problem"].IsNull());
#else
  // Skipping, instead of leaving the test out, keeps it visible in the Windows results.
  GTEST_SKIP() << "Windows names cannot end in a blank";
#endif
}

// ---- usage errors -----------------------------------------------------------------------------

struct TUsageCase {
  const char* Label;
  // The whole command line apart from the "@" placeholders; nothing is added, so NothingAtAll runs
  // the program with no arguments.
  std::vector<std::string> Args;
};

void PrintTo(const TUsageCase& c, std::ostream* out) { *out << c.Label; }

class CliUsage : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(CliUsage, ExitsTwoWithOneLineOnStandardError) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().Args) {
    // "@" stands for a real file, "@missing" for a path that does not exist.
    if (arg == "@") args.push_back(file);
    else if (arg == "@missing") args.push_back(dir / "no-such-list");
    else args.push_back(arg);
  }
  const TChildResult result = RunCli(args);
  EXPECT_EQ(result.ExitCode, 2);
  // Nothing may reach standard output, so a script reading the plan never gets part of one along
  // with the error.
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err.rfind("sequora-cli: ", 0), 0u) << result.Err;
  // Stops here on empty text, since calling back() on an empty string is undefined.
  ASSERT_FALSE(result.Err.empty());
  EXPECT_EQ(result.Err.back(), '\n');
  // One newline in total, together with the newline at the end checked above, means exactly one
  // complete line.
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  // Matters most for the case with --apply: the file must still have its old name after the
  // refusal.
  EXPECT_TRUE(Exists(FsPath(file)));
}

// ApplyWithBadOption holds more than one error, as --pad is followed by a file's path instead of a
// number and --nope is unknown, yet one line is still all that may come out. MissingValue puts
// --start last so that no argument is left to serve as its value.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(TUsageCase{"UnknownOption", {"--bogus", "@"}},
                      TUsageCase{"SingleDashOption", {"-x", "@"}},
                      TUsageCase{"MissingValue", {"@", "--start"}},
                      TUsageCase{"BadSpaces", {"--spaces", "maybe", "@"}},
                      TUsageCase{"EmptySpaces", {"--spaces=", "@"}},
                      TUsageCase{"FlagWithValue", {"--json=yes", "@"}},
                      TUsageCase{"NoPaths", {"--json"}}, TUsageCase{"NothingAtAll", {}},
                      TUsageCase{"UnreadableList", {"--files-from", "@missing", "@"}},
                      TUsageCase{"ApplyWithBadOption", {"--apply", "--pad", "@", "--nope"}}),
    TByLabel());

#ifndef _WIN32
// The window keeps its settings in the Windows registry; elsewhere there are none to take.
INSTANTIATE_TEST_SUITE_P(NoRegistry, CliUsage,
                         ::testing::Values(TUsageCase{"Settings", {"--settings", "@"}},
                                           TUsageCase{"SettingsAfterOptions",
                                                      {"--base", "x", "@", "--settings"}}),
                         TByLabel());
#endif

}  // namespace
}  // namespace sequora::test
