// cli_clash_test: a plan names the new names a run would find taken (by a file outside the set,
// by another row still holding it, by an earlier row's new name) in the table and in --json;
// --check exits 1 on any problem, and --apply then renames nothing unless --skip-problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

constexpr const char* kOutside = "Name taken by a file that is not in the set";
constexpr const char* kHeld = "Name held by another row of the set: use --order safe";
// In the safe order a name is held only by a row that cannot move.
constexpr const char* kHeldSafe = "Name held by another row of the set";
constexpr const char* kTwice = "Name given to another row of the set too";

struct TClashCase {
  const char* Label;
  std::vector<std::string> Files;  // made in the folder
  std::vector<std::string> Given;  // of those (or missing ones), given in this order
  std::vector<std::string> Args;
  std::vector<std::string> Problems;  // per row, in row order; "" for none
};

void PrintTo(const TClashCase& c, std::ostream* out) { *out << c.Label; }

std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i) + ".txt");
  return names;
}

// The numbers only: "1.txt", "2.txt", ...
const std::vector<std::string> kNumbersOnly{"--base", "   ", "--count", "0", "--pad", "1"};

std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// "23.txt" first and "3.txt" twelfth, numbered before their old names: both become "123.txt".
TClashCase GivenTwiceCase() {
  std::vector<std::string> given{"23.txt"};
  for (const std::string& name : Numbered("f", 10)) given.push_back(name);
  given.push_back("3.txt");
  std::vector<std::string> problems(12, "");
  problems[11] = kTwice;
  return {"GivenTwice",
          given,
          given,
          {"--base", "", "--sep", "", "--count", "0", "--pad", "1", "--sort", "given"},
          problems};
}

class CliClash : public ::testing::TestWithParam<TClashCase> {
 protected:
  // Runs the child in the case's folder with the case's arguments and `extra`.
  TChildResult Run(const std::vector<std::string>& extra) const {
    TChildRun run;
    run.Args = GetParam().Args;
    run.Args.insert(run.Args.end(), extra.begin(), extra.end());
    run.Args.push_back("--");
    run.Args.insert(run.Args.end(), GetParam().Given.begin(), GetParam().Given.end());
    run.WorkingFolder = dir_.Path().string();
    return RunCliWith(run);
  }
  void SetUp() override {
    for (const std::string& name : GetParam().Files) dir_.Write(name, name);
  }
  bool AnyProblem() const {
    for (const std::string& p : GetParam().Problems) {
      if (!p.empty()) return true;
    }
    return false;
  }
  void ExpectFilesUntouched() const {
    for (const std::string& name : GetParam().Files)
      EXPECT_EQ(ReadBytes(dir_.Path() / name), name) << name;
  }

  TempDir dir_;
};

TEST_P(CliClash, TableAndJsonNameTheProblem) {
  const TClashCase& c = GetParam();
  const TChildResult table = Run({});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), c.Problems.size() + 1) << table.Out;
  for (std::size_t i = 0; i < c.Problems.size(); ++i)
    EXPECT_EQ(Fields(lines[i + 1])[7], c.Problems[i]) << "row " << i;

  const TChildResult json = Run({"--json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), c.Problems.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (c.Problems[i].empty()) {
      EXPECT_TRUE(rows[i]["problem"].IsNull()) << "row " << i;
    } else {
      EXPECT_EQ(rows[i]["problem"].Text, c.Problems[i]) << "row " << i;
    }
  }
  ExpectFilesUntouched();
}

TEST_P(CliClash, CheckExitsOneOnAnyProblem) {
  const TChildResult result = Run({"--check"});
  EXPECT_EQ(result.ExitCode, AnyProblem() ? 1 : 0) << result.Err;
  EXPECT_EQ(Lines(result.Out).size(), GetParam().Problems.size() + 1);
  ExpectFilesUntouched();
}

// A plan with a problem is not carried out in part: --apply renames nothing and says how to go
// on (--all-or-nothing, which asked for that before it was the rule, says the same).
TEST_P(CliClash, ApplyRenamesNothingWhenARowHasAProblem) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--all-or-nothing"}}) {
    std::vector<std::string> args{"--apply", "--no-record", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const TChildResult result = Run(args);
    if (!AnyProblem()) {
      EXPECT_EQ(result.ExitCode, 0) << result.Err;
      EXPECT_EQ(JsonRows(result.Out, true).size(), GetParam().Problems.size());
      return;
    }
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("nothing renamed"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("--skip-problems"), std::string::npos) << result.Err;
    const bool held = std::find(GetParam().Problems.begin(), GetParam().Problems.end(),
                                std::string(kHeld)) != GetParam().Problems.end();
    EXPECT_EQ(result.Err.find("use --order safe") != std::string::npos, held) << result.Err;
    // The plan with its problems, and no outcomes.
    const std::vector<TJson> rows = JsonRows(result.Out, false);
    ASSERT_EQ(rows.size(), GetParam().Problems.size());
    ExpectFilesUntouched();
  }
}

// With --skip-problems a run renames what it can, as the plan said.
TEST_P(CliClash, SkipProblemsFailsExactlyTheRowsThePlanNamed) {
  const TClashCase& c = GetParam();
  const TChildResult result = Run({"--apply", "--skip-problems", "--no-record", "--json"});
  const std::vector<TJson> rows = JsonRows(result.Out, true);
  ASSERT_EQ(rows.size(), c.Problems.size()) << result.Out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]["result"].Text == "failed", !c.Problems[i].empty()) << "row " << i;
  EXPECT_EQ(result.ExitCode, AnyProblem() ? 1 : 0) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CliClash,
    ::testing::Values(
        TClashCase{"NoClash", {"a.txt", "b.txt"}, {"b.txt", "a.txt"}, kNumbersOnly, {"", ""}},
        TClashCase{"TakenOutsideTheSet",
                   {"a.txt", "b.txt", "1.txt"},
                   {"a.txt", "b.txt"},
                   kNumbersOnly,
                   {kOutside, ""}},
        TClashCase{"HeldByALaterRow",
                   {"1.txt", "2.txt"},
                   {"1.txt", "2.txt"},
                   With(kNumbersOnly, {"--start", "2", "--order", "list"}),
                   {kHeld, ""}},
        // The safe order is the default.
        TClashCase{"FreedFirstInSafeOrder",
                   {"1.txt", "2.txt"},
                   {"1.txt", "2.txt"},
                   With(kNumbersOnly, {"--start", "2"}),
                   {"", ""}},
        // x.txt -> 2.txt comes after 2.txt left for 1.txt.
        TClashCase{"FreedByAnEarlierRow",
                   {"2.txt", "x.txt"},
                   {"2.txt", "x.txt"},
                   With(kNumbersOnly, {"--sort", "given"}),
                   {"", ""}},
        // 2.txt -> 1.txt meets a file outside the set, so 2.txt stays, which x.txt wanted.
        TClashCase{"HeldByARowThatCannotMove",
                   {"2.txt", "x.txt", "1.txt"},
                   {"2.txt", "x.txt"},
                   With(kNumbersOnly, {"--sort", "given"}),
                   {kOutside, kHeldSafe}},
        GivenTwiceCase()),
    TByLabel());

TEST(CliClashUsage, CheckAndAllOrNothingGoWithTheirModes) {
  for (const auto& args :
       {std::vector<std::string>{"--check", "--apply", "x"},
        std::vector<std::string>{"--all-or-nothing", "x"},
        std::vector<std::string>{"--skip-problems", "x"},
        std::vector<std::string>{"--skip-problems", "--apply", "--all-or-nothing", "x"}}) {
    const TChildResult result = RunCli(args);
    EXPECT_EQ(result.ExitCode, 2) << args[0];
  }
}

}  // namespace
}  // namespace sequora::test
