// cli_numbering_test: numbering the sets people have: photos of cameras and a phone in the order
// they were taken, albums each counted from 1, a numbered set numbered again without stacking
// numbers (in place, and undone), and the number after the name; with --files-from, --apply,
// the record and --undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/MediaSamples.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// What a plan's JSON says of each row: its old and new name, whether it stays, and its date
// taken ("-" when null; empty in plans not sorted by it).
struct TPlanRow {
  std::string Old, New;
  bool Unchanged = false;
  std::string Taken;
};

std::vector<TPlanRow> PlanRows(const std::vector<std::string>& args,
                               const std::string& input = {}) {
  std::vector<std::string> all{"--json"};
  all.insert(all.end(), args.begin(), args.end());
  const TChildResult result = RunCli(all, input);
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  std::vector<TPlanRow> rows;
  for (const TJson& row : JsonRows(result.Out, false)) {
    TPlanRow plan{row["old"].Text, row["new"].Text, row["unchanged"].Flag, {}};
    const auto keys = row.Keys();
    if (std::find(keys.begin(), keys.end(), "taken") != keys.end())
      plan.Taken = row["taken"].IsNull() ? "-" : row["taken"].Text;
    rows.push_back(plan);
  }
  return rows;
}

// ---- --sort taken -----------------------------------------------------------------------------

// One holiday: a camera's photos (IMG_...), a phone's photo and HEIC picture, a PNG with EXIF,
// a video, and files that tell no date, their times apart. The video was taken two days before
// the photos, so that its place holds in any time zone.
class CliTaken : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("IMG_0001.JPG", MediaSampleTakenAt("jpeg-date.jpg", "2026:07:14 15:00:00"));
    dir_.Write("IMG_0002.JPG", MediaSampleTakenAt("jpeg-date.jpg", "2026:07:14 09:10:00"));
    dir_.Write("20260714_143501.jpg",
               MediaSampleTakenAt("jpeg-subsec-offset.jpg", "2026:07:14 14:35:01"));
    dir_.Write("20260714_120000.heic",
               MediaSampleTakenAt("heif-subsec-offset.heic", "2026:07:14 12:00:00"));
    dir_.Write("drawing.png", MediaSampleTakenAt("png-exif.png", "2026:07:14 11:00:00"));
    dir_.Write("VID_0001.mp4", MediaSample("mp4-faststart.mp4"));
    dir_.Write("scan.png", MediaSample("png-no-exif.png"));
    dir_.Write("notes.txt", "no date");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(dir_.Path() / "scan.png", now - std::chrono::hours(2));
    std::filesystem::last_write_time(dir_.Path() / "notes.txt", now - std::chrono::hours(1));
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const char* name :
         {"IMG_0001.JPG", "IMG_0002.JPG", "20260714_143501.jpg", "20260714_120000.heic",
          "drawing.png", "VID_0001.mp4", "scan.png", "notes.txt"}) {
      paths.push_back(dir_ / name);
    }
    return paths;
  }
  TempDir dir_;
};

TEST_F(CliTaken, CamerasPhoneAndVideoInTheOrderTaken) {
  std::vector<std::string> args{"--sort",  "taken", "--base",   "",
                                "--count", "0",     "--spaces", "keep"};
  for (const std::string& path : Paths()) args.push_back(path);
  const std::vector<TPlanRow> rows = PlanRows(args);
  const std::vector<std::string> expected{
      "1 - VID_0001.mp4",        "2 - IMG_0002.jpg", "3 - drawing.png", "4 - 20260714_120000.heic",
      "5 - 20260714_143501.jpg", "6 - IMG_0001.jpg", "7 - scan.png",    "8 - notes.txt"};
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].New, expected[i]) << i;
  // As the files tell it: sub-seconds and offsets where given; the video's UTC in local time.
  EXPECT_EQ(rows[1].Taken, "2026-07-14T09:10:00");
  EXPECT_EQ(rows[3].Taken, "2026-07-14T12:00:00.25+02:00");
  EXPECT_EQ(rows[4].Taken, "2026-07-14T14:35:01.25+02:00");
#ifndef _WIN32
  EXPECT_EQ(rows[0].Taken, "2026-07-12T12:30:00+00:00");  // the tests' time zone is UTC
#endif
  EXPECT_EQ(rows[6].Taken, "-");
  EXPECT_EQ(rows[7].Taken, "-");

  // The tab-separated table: the date taken in the last column, empty where there is none.
  args.erase(args.begin(), args.begin() + 2);
  args.insert(args.begin(), {"--sort=taken", "--reverse"});
  const TChildResult table = RunCli(args);
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 9u) << table.Out;
  EXPECT_EQ(lines[0], "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged\ttaken");
  EXPECT_EQ(Fields(lines[1])[1], "IMG_0001.JPG");
  EXPECT_EQ(Fields(lines[1])[9], "2026-07-14T15:00:00");
  // Turned round, files without a date still come last, the latest of them first.
  EXPECT_EQ(Fields(lines[7])[1], "notes.txt");
  EXPECT_EQ(Fields(lines[7])[9], "");
  EXPECT_EQ(Fields(lines[8])[1], "scan.png");
}

// The pipe: three albums found by find, each numbered from 1 in the order its photos
// were taken, renamed, and the run taken back.
TEST(CliTakenAlbums, FromFindEachAlbumFromOneThenUndone) {
  TempDir dir;
  struct TPhoto {
    const char* Path;
    const char* Taken;
  } photos[] = {{"Trip/web/b.jpg", "2026:07:13 10:00:00"},
                {"Trip/web/a.jpg", "2026:07:14 10:00:00"},
                {"Trip/print/c.jpg", "2026:07:12 10:00:00"},
                {"Trip/print/d.jpg", "2026:07:11 10:00:00"},
                {"Trip/misc/e.jpg", "2026:07:10 10:00:00"}};
  std::string input;
  for (const TPhoto& photo : photos) {
    input += dir.Write(photo.Path, MediaSampleTakenAt("jpeg-date.jpg", photo.Taken));
    input += '\0';
  }
  const std::vector<std::string> options{"--null",       "--files-from", "-", "--sort",  "taken",
                                         "--per-folder", "--base",       "",  "--count", "0"};
  const std::vector<TPlanRow> plan = PlanRows(options, input);
  std::vector<std::string> names;
  for (const TPlanRow& row : plan) names.push_back(row.New);
  // Folders in the order of their paths, each from 1.
  EXPECT_EQ(names, (std::vector<std::string>{"1_-_e.jpg", "1_-_d.jpg", "2_-_c.jpg", "1_-_b.jpg",
                                             "2_-_a.jpg"}));

  std::vector<std::string> apply{"--apply"};
  apply.insert(apply.end(), options.begin(), options.end());
  const TChildResult run = RunCli(apply, input);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadAll(dir.Path() / "Trip/web/1_-_b.jpg"),
            MediaSampleTakenAt("jpeg-date.jpg", "2026:07:13 10:00:00"));
  EXPECT_TRUE(Exists(dir.Path() / "Trip/print/1_-_d.jpg"));

  const TChildResult undo = RunCli({"--undo", "--apply"});
  ASSERT_EQ(undo.ExitCode, 0) << undo.Out << undo.Err;
  for (const TPhoto& photo : photos)
    EXPECT_EQ(ReadAll(dir.Path() / photo.Path), MediaSampleTakenAt("jpeg-date.jpg", photo.Taken));
}

// ---- --per-folder -----------------------------------------------------------------------------

struct TPerFolderCase {
  const char* Label;
  std::vector<std::string> Args;
  std::vector<std::string> Expected;  // new names: folder A's, then B's
};

void PrintTo(const TPerFolderCase& c, std::ostream* out) { *out << c.Label; }

class CliPerFolder : public ::testing::TestWithParam<TPerFolderCase> {};

// Folder B is given first, and folder A by two paths: A is one folder, before B.
TEST_P(CliPerFolder, EachFolderCountsItsOwnRows) {
  const TPerFolderCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--per-folder", "--base", "", "--spaces", "keep"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  args.push_back(dir.Write("B/y.jpg"));
  args.push_back(dir.Write("B/x.jpg"));
  args.push_back(dir.Write("A/c.jpg"));
  dir.Write("A/a.jpg");
  dir.Write("A/b.jpg");
  args.push_back(dir / "A/./a.jpg");
  args.push_back(dir / "A/b.jpg");
  std::vector<std::string> names;
  for (const TPlanRow& row : PlanRows(args)) names.push_back(row.New);
  EXPECT_EQ(names, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CliPerFolder,
    ::testing::Values(TPerFolderCase{"OfTheFoldersRows",
                                     {},
                                     {"1 of 3 - a.jpg", "2 of 3 - b.jpg", "3 of 3 - c.jpg",
                                      "1 of 2 - x.jpg", "2 of 2 - y.jpg"}},
                      TPerFolderCase{
                          "CountZeroDropsIt",
                          {"--count", "0"},
                          {"1 - a.jpg", "2 - b.jpg", "3 - c.jpg", "1 - x.jpg", "2 - y.jpg"}},
                      TPerFolderCase{"CountGivenIsEveryFolders",
                                     {"--count", "9"},
                                     {"1 of 9 - a.jpg", "2 of 9 - b.jpg", "3 of 9 - c.jpg",
                                      "1 of 9 - x.jpg", "2 of 9 - y.jpg"}},
                      TPerFolderCase{"StartPadAndReverse",
                                     {"--start", "5", "--pad", "2", "--reverse"},
                                     {"05 of 07 - c.jpg", "06 of 07 - b.jpg", "07 of 07 - a.jpg",
                                      "05 of 06 - y.jpg", "06 of 06 - x.jpg"}}),
    TByLabel());

// ---- --renumber -------------------------------------------------------------------------------

struct TRenumberCase {
  const char* Label;
  std::vector<std::string> Args;  // besides --renumber --base ""
  std::vector<std::string> Old;   // in the order they sort
  std::vector<std::string> New;
  std::vector<bool> Unchanged;
};

void PrintTo(const TRenumberCase& c, std::ostream* out) { *out << c.Label; }

class CliRenumber : public ::testing::TestWithParam<TRenumberCase> {};

TEST_P(CliRenumber, OldNumbersComeOffNewOnesGoOn) {
  const TRenumberCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--renumber", "--base", ""};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  for (const std::string& name : c.Old) args.push_back(dir.Write(name, name));
  const std::vector<TPlanRow> rows = PlanRows(args);
  ASSERT_EQ(rows.size(), c.New.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Old, c.Old[i]);
    EXPECT_EQ(rows[i].New, c.New[i]);
    EXPECT_EQ(rows[i].Unchanged, c.Unchanged[i]) << rows[i].New;
  }
}

// The separators and pads the help shows, each on a set numbered with it once and then thinned
// out, beside a name without a number.
INSTANTIATE_TEST_SUITE_P(
    Sets, CliRenumber,
    ::testing::Values(
        TRenumberCase{"DefaultSeparatorAndBlanks",
                      {"--count", "0", "--pad", "2"},
                      {"01_-_a.jpg", "02_-_c.jpg", "05_-_d.jpg", "e.jpg"},
                      {"01_-_a.jpg", "02_-_c.jpg", "03_-_d.jpg", "04_-_e.jpg"},
                      {true, true, false, false}},
        TRenumberCase{"HyphenPadThree",
                      {"--count", "0", "--pad", "3", "--sep", "-", "--spaces", "keep"},
                      {"001-a.jpg", "003-b.JPG", "b.jpg"},
                      {"001-a.jpg", "002-b.jpg", "003-b.jpg"},
                      {true, false, false}},
        // The "of N" part of an older count (and another width) comes off too.
        TRenumberCase{"OfPartOfAnotherCount",
                      {"--sep", "_", "--spaces", "keep"},
                      {"1 of 3_a.jpg", "2 of 3_b.jpg", "3 of 3_c.jpg", "7 of 12_d.jpg"},
                      {"1 of 4_a.jpg", "2 of 4_b.jpg", "3 of 4_c.jpg", "4 of 4_d.jpg"},
                      {false, false, false, false}},
        TRenumberCase{"BlankSeparatorRemoved",
                      {"--count", "0", "--sep", " ", "--spaces", "remove"},
                      {"1a.jpg", "3b.jpg"},
                      {"1a.jpg", "2b.jpg"},
                      {true, false}},
        // A name numbered twice by mistake loses one number, and gains none.
        TRenumberCase{"StackedNamesStackNoMore",
                      {"--count", "0", "--pad", "2"},
                      {"01_-_01_-_caf\xC3\xA9.jpg", "03_-_x.jpg"},
                      {"01_-_01_-_caf\xC3\xA9.jpg", "02_-_x.jpg"},
                      {true, false}},
        // A number that no separator follows is part of the name.
        TRenumberCase{"DigitsWithoutTheSeparatorStay",
                      {"--count", "0", "--spaces", "keep"},
                      {"2019 Paris.jpg", "2020 - Rome.jpg"},
                      {"1 - 2019 Paris.jpg", "2 - Rome.jpg"},
                      {false, false}},
        TRenumberCase{
            "NumberAtTheEnd",
            {"--count", "0", "--pad", "3", "--sep", " ", "--spaces", "keep", "--number-at", "end"},
            {"Holiday 001.jpg", "Holiday 002.jpg", "Holiday 005.jpg", "Rome.jpg"},
            {"Holiday 001.jpg", "Holiday 002.jpg", "Holiday 003.jpg", "Rome 004.jpg"},
            {true, true, false, false}}),
    TByLabel());

// Renumbered in place and taken back: every photo keeps its content, the rows already right are
// left alone, and the undo puts every name back.
TEST(CliRenumberInPlace, RenumbersTheSetAndUndoPutsItBack) {
  TempDir dir;
  const std::vector<std::string> old{"01 - a.jpg", "02 - c.jpg", "05 - d.jpg", "07 - f.jpg"};
  std::vector<std::string> args{"--apply", "--order", "safe",  "--renumber", "--base",   "",
                                "--count", "0",       "--pad", "2",          "--spaces", "keep"};
  for (const std::string& name : old) args.push_back(dir.Write(name, name));
  const TChildResult run = RunCli(args);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Err, "2 renamed, 2 unchanged, 0 failed\n");
  const std::vector<std::pair<std::string, std::string>> now{{"01 - a.jpg", "01 - a.jpg"},
                                                             {"02 - c.jpg", "02 - c.jpg"},
                                                             {"03 - d.jpg", "05 - d.jpg"},
                                                             {"04 - f.jpg", "07 - f.jpg"}};
  for (const auto& [name, content] : now) EXPECT_EQ(ReadAll(dir.Path() / name), content) << name;
  EXPECT_EQ(EntriesOf(dir.Path()).size(), 4u);

  const TChildResult undo = RunCli({"--undo", "--apply"});
  ASSERT_EQ(undo.ExitCode, 0) << undo.Out << undo.Err;
  for (const std::string& name : old) EXPECT_EQ(ReadAll(dir.Path() / name), name) << name;
  EXPECT_EQ(EntriesOf(dir.Path()).size(), 4u);
}

// ---- --number-at end --------------------------------------------------------------------------

struct TAtEndCase {
  const char* Label;
  std::vector<std::string> Args;
  std::vector<std::string> Expected;  // b.JPG's new name, then notes's
};

void PrintTo(const TAtEndCase& c, std::ostream* out) { *out << c.Label; }

class CliNumberAtEnd : public ::testing::TestWithParam<TAtEndCase> {};

TEST_P(CliNumberAtEnd, NameSeparatorNumberExtension) {
  const TAtEndCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--number-at", "end"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  args.push_back(dir.Write("b.JPG"));
  args.push_back(dir.Write("notes"));
  std::vector<std::string> names;
  for (const TPlanRow& row : PlanRows(args)) names.push_back(row.New);
  EXPECT_EQ(names, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CliNumberAtEnd,
    ::testing::Values(TAtEndCase{"TheIssuesExample",
                                 {"--base", "Holiday", "--sep", " ", "--pad", "3", "--spaces",
                                  "keep", "--count", "0"},
                                 {"Holiday 001.jpg", "Holiday 002"}},
                      TAtEndCase{"WithOfN",
                                 {"--base", "Holiday", "--sep", " ", "--spaces", "keep"},
                                 {"Holiday 1 of 2.jpg", "Holiday 2 of 2"}},
                      TAtEndCase{"OldNamesAndTheBlanksRule",
                                 {"--base", "", "--count", "0", "--keep-ext"},
                                 {"b_-_1.JPG", "notes_-_2"}},
                      TAtEndCase{"BlankBaseIsTheNumberAlone",
                                 {"--base", "   ", "--count", "0", "--start", "7"},
                                 {"7.jpg", "8"}}),
    TByLabel());

// ---- what cannot be asked ----------------------------------------------------------------------

TEST(CliNumberingUsage, RefusedWithTheirReasons) {
  TempDir dir;
  const std::string file = dir.Write("a.jpg");
  struct TCase {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--number-at", "middle", file}, "--number-at takes front or end, not 'middle'"},
      // The base name replaces the old names, so there is no old number to take off.
      {{"--renumber", file}, "--renumber takes the old numbers off the old names, which only"},
      {{"--renumber", "--base", "Trip", "--apply", file}, "--renumber takes the old numbers"},
  };
  for (const TCase& c : cases) {
    const TChildResult result = RunCli(c.Args);
    EXPECT_EQ(result.ExitCode, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    EXPECT_TRUE(result.Out.empty()) << result.Out;
  }
  EXPECT_TRUE(Exists(dir.Path() / "a.jpg"));
}

}  // namespace
}  // namespace sequora::test
