// cli_sort_test: --sort chooses the order the rows are numbered and renamed in: by name (the
// window's), natural (numbers by value), as given, by time, by size or by date taken (files
// that tell none by time); ties go by name, and equal names in two folders keep the order they
// were given in. --reverse turns each key round, ties still by name and rows without the key's
// value still last.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

struct TSortCase {
  const char* Label;
  std::vector<std::string> Args;      // before the paths
  std::vector<std::string> Expected;  // "A/name" or "B/name", in row order
  std::string Sort;                   // what --json says of the order
};

void PrintTo(const TSortCase& c, std::ostream* out) { *out << c.Label; }

// Folder A holds 0dir (a folder: no size, no time), b.jpg, 10.jpg, 2.jpg and 1.jpg; folder B
// holds 2.jpg too. Sizes tie at 3 (A/10.jpg, B/2.jpg) and 5 (A/1.jpg, A/b.jpg); times tie at
// 200 s (A/2.jpg, B/2.jpg: equal names, so the order given decides).
struct TFile {
  const char* Path;
  std::size_t Size;
  int Seconds;
};
constexpr TFile kFiles[] = {{"B/2.jpg", 3, 200},
                            {"A/b.jpg", 5, 100},
                            {"A/10.jpg", 3, 300},
                            {"A/2.jpg", 1, 200},
                            {"A/1.jpg", 5, 50}};
// The order given: the folder first, then as kFiles lists them (B/2.jpg before A/2.jpg).
const std::vector<std::string> kGiven{"A/0dir",   "B/2.jpg", "A/b.jpg",
                                      "A/10.jpg", "A/2.jpg", "A/1.jpg"};

class CliSort : public ::testing::TestWithParam<TSortCase> {};

TEST_P(CliSort, RowsAreNumberedInTheChosenOrder) {
  const TSortCase& c = GetParam();
  TempDir dir;
  dir.MakeDir("A/0dir");
  const auto epoch = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  for (const TFile& file : kFiles) {
    dir.Write(file.Path, std::string(file.Size, 'x'));
    std::filesystem::last_write_time(dir.Path() / file.Path,
                                     epoch + std::chrono::seconds(file.Seconds));
  }
  std::vector<std::string> args{"--json", "--count", "0", "--base", ""};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  for (const std::string& path : kGiven) args.push_back(dir / path);
  const TChildResult result = RunCli(args);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::vector<std::string> order;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string folder = rows[i]["folder"].Text;
    const std::string name = rows[i]["old"].Text;
    order.push_back(folder.substr(folder.size() - 2, 1) + "/" + name);
    // Numbered in that order.
    EXPECT_EQ(rows[i]["new"].Text, std::to_string(i + 1) + "_-_" + name);
  }
  EXPECT_EQ(order, c.Expected) << result.Out;
  const TJson document = *ReadJsonDocument(result.Out);
  EXPECT_EQ(document["sort"].Text, c.Sort);
  EXPECT_EQ(document["reverse"].Flag,
            std::find(c.Args.begin(), c.Args.end(), "--reverse") != c.Args.end());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CliSort,
    ::testing::Values(TSortCase{"DefaultIsName",
                                {},
                                {"A/0dir", "A/1.jpg", "A/10.jpg", "B/2.jpg", "A/2.jpg", "A/b.jpg"},
                                "name"},
                      TSortCase{"Name",
                                {"--sort", "name"},
                                {"A/0dir", "A/1.jpg", "A/10.jpg", "B/2.jpg", "A/2.jpg", "A/b.jpg"},
                                "name"},
                      TSortCase{"Natural",
                                {"--sort=natural"},
                                {"A/0dir", "A/1.jpg", "B/2.jpg", "A/2.jpg", "A/10.jpg", "A/b.jpg"},
                                "natural"},
                      TSortCase{"Given", {"--sort", "given"}, kGiven, "given"},
                      TSortCase{"Time",
                                {"--sort", "time"},
                                {"A/1.jpg", "A/b.jpg", "B/2.jpg", "A/2.jpg", "A/10.jpg", "A/0dir"},
                                "time"},
                      TSortCase{"Size",
                                {"--sort", "size"},
                                {"A/2.jpg", "A/10.jpg", "B/2.jpg", "A/1.jpg", "A/b.jpg", "A/0dir"},
                                "size"},
                      // None of these files tells when it was taken: by time, as files
                      // without that date go.
                      TSortCase{"Taken",
                                {"--sort", "taken"},
                                {"A/1.jpg", "A/b.jpg", "B/2.jpg", "A/2.jpg", "A/10.jpg", "A/0dir"},
                                "taken"}),
    TByLabel());

// The README's recipe: renumbering 1.jpg ... 12.jpg in place with --sort natural keeps every
// photo's content in its place in the sequence.
TEST(CliSortRenumber, NaturalOrderKeepsThePhotosInSequence) {
  TempDir dir;
  std::vector<std::string> args{
      "--apply", "--no-journal", "--order", "safe",  "--sort", "natural", "--start",
      "2",       "--count",      "0",       "--pad", "1",      "--base",  "   "};
  for (int i = 1; i <= 12; ++i)
    args.push_back(dir.Write(std::to_string(i) + ".jpg", "photo " + std::to_string(i)));
  const TChildResult result = RunCli(args);
  ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_FALSE(Exists(dir.Path() / "1.jpg"));
  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(ReadBytes(dir.Path() / (std::to_string(i + 1) + ".jpg")),
              "photo " + std::to_string(i));
}

// Each key turned round. Ties still go by name, ascending (1.jpg before b.jpg at size 5), equal
// names still keep the order given (B/2.jpg before A/2.jpg), and the folder, which has no time
// and no size, is still last.
INSTANTIATE_TEST_SUITE_P(
    Reversed, CliSort,
    ::testing::Values(TSortCase{"Name",
                                {"--sort", "name", "--reverse"},
                                {"A/b.jpg", "B/2.jpg", "A/2.jpg", "A/10.jpg", "A/1.jpg", "A/0dir"},
                                "name"},
                      TSortCase{"DefaultKey",
                                {"--reverse"},
                                {"A/b.jpg", "B/2.jpg", "A/2.jpg", "A/10.jpg", "A/1.jpg", "A/0dir"},
                                "name"},
                      TSortCase{"Natural",
                                {"--reverse", "--sort=natural"},
                                {"A/b.jpg", "A/10.jpg", "B/2.jpg", "A/2.jpg", "A/1.jpg", "A/0dir"},
                                "natural"},
                      TSortCase{"Given",
                                {"--sort", "given", "--reverse"},
                                {"A/1.jpg", "A/2.jpg", "A/10.jpg", "A/b.jpg", "B/2.jpg", "A/0dir"},
                                "given"},
                      TSortCase{"Time",
                                {"--sort", "time", "--reverse"},
                                {"A/10.jpg", "B/2.jpg", "A/2.jpg", "A/b.jpg", "A/1.jpg", "A/0dir"},
                                "time"},
                      TSortCase{"Size",
                                {"--sort", "size", "--reverse"},
                                {"A/1.jpg", "A/b.jpg", "A/10.jpg", "B/2.jpg", "A/2.jpg", "A/0dir"},
                                "size"},
                      TSortCase{"Taken",
                                {"--sort", "taken", "--reverse"},
                                {"A/10.jpg", "B/2.jpg", "A/2.jpg", "A/b.jpg", "A/1.jpg", "A/0dir"},
                                "taken"}),
    TByLabel());

TEST(CliSortUsage, UnknownKeyNamesTheKeys) {
  const TChildResult result = RunCli({"--sort", "date", "x"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_NE(result.Err.find("--sort takes name, natural, given, time, size or taken, not 'date'"),
            std::string::npos)
      << result.Err;
}

}  // namespace
}  // namespace sequora::test
