// cli_output_test: the plan as sequora-cli prints it: the table's columns, the JSON members, and
// names that are hard to print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "CliTestKit.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/time.h>
#endif

namespace sequora::test {
namespace {

#ifndef _WIN32
// A plan's times are the local wall-clock time with its offset from UTC, so that a script can
// place them whatever zone it runs in.
TEST(CliJson, TimesCarryTheirUtcOffset) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "hello");
  const timeval times[2] = {{1797327000, 0}, {1797327000, 0}};  // 2026-12-15 09:30:00 UTC
  ASSERT_EQ(utimes(file.c_str(), times), 0);
  const struct {
    const char* Zone;
    const char* Time;
  } kCases[] = {{"UTC", "2026-12-15T09:30:00Z"},
                {"<+0530>-5:30", "2026-12-15T15:00:00+05:30"},
                {"<-03>3", "2026-12-15T06:30:00-03:00"},
                {"<+14>-14", "2026-12-15T23:30:00+14:00"}};
  for (const auto& c : kCases) {
    ::setenv("TZ", c.Zone, 1);
    const TChildResult result = RunCli({"--json", file});
    ::setenv("TZ", "UTC", 1);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<TJson> rows = JsonRows(result.Out, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["time"].Text, c.Time) << c.Zone;
  }
}
#endif

TEST(CliJson, FolderAndMissingPathHaveNullSizeAndTime) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "hello");
  dir.MakeDir("sub");
#ifndef _WIN32
  // 2026-12-15 09:30:00 UTC; the child runs with TZ=UTC.
  const timeval times[2] = {{1797327000, 0}, {1797327000, 0}};
  ASSERT_EQ(utimes(file.c_str(), times), 0);
#endif
  const TChildResult result = RunCli({"--json", dir / "sub", dir / "gone.txt", file});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  ASSERT_EQ(rows.size(), 3u) << result.Out;
  std::map<std::string, const TJson*> byName;
  for (const TJson& row : rows) byName[row["old"].Text] = &row;
  ASSERT_EQ(byName.size(), 3u);

  const TJson& fileRow = *byName.at("a.txt");
  EXPECT_EQ(fileRow["size"].Kind, TJson::TKind::Number);
  EXPECT_EQ(fileRow["size"].Number, 5);
  ASSERT_EQ(fileRow["time"].Kind, TJson::TKind::String);
  EXPECT_GE(fileRow["time"].Text.size(), 20u) << fileRow["time"].Text;
#ifndef _WIN32
  EXPECT_EQ(fileRow["time"].Text, "2026-12-15T09:30:00Z");
#endif
  EXPECT_TRUE(fileRow["problem"].IsNull());

  const TJson& folder = *byName.at("sub");
  EXPECT_TRUE(folder["size"].IsNull());
  EXPECT_TRUE(folder["time"].IsNull());
  EXPECT_NE(folder["attributes"].Text.find('D'), std::string::npos);
  EXPECT_TRUE(folder["problem"].IsNull());

  const TJson& missing = *byName.at("gone.txt");
  EXPECT_TRUE(missing["size"].IsNull());
  EXPECT_TRUE(missing["time"].IsNull());
  EXPECT_EQ(missing["problem"].Text, "File not found");
}

TEST(CliTable, HeaderThenOneTabSeparatedLinePerRow) {
  TempDir dir;
  const std::string b = dir.Write("b.txt", "12");
  const std::string a = dir.Write("a.txt", "1");
  const TChildResult result = RunCli({"--of", "/", b, a});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 3u) << result.Out;
  EXPECT_EQ(lines[0], "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged");
  const std::vector<std::string> first = Fields(lines[1]);
  const std::vector<std::string> second = Fields(lines[2]);
  ASSERT_EQ(first.size(), 9u);
  ASSERT_EQ(second.size(), 9u);
  EXPECT_EQ((std::vector<std::string>{first[0], first[1], first[2], first[3], first[4]}),
            (std::vector<std::string>{"0", "a.txt", "1/2_-_Unknown.txt",
                                      TableCell(dir.FolderText()), "1"}));
  EXPECT_EQ((std::vector<std::string>{second[0], second[1], second[2], second[4]}),
            (std::vector<std::string>{"1", "b.txt", "2/2_-_Unknown.txt", "2"}));
  EXPECT_FALSE(first[5].empty());
  EXPECT_EQ(first[7], "Invalid filename");
  EXPECT_EQ(first[8], "no");
}

// ---- output that cannot be written -----------------------------------------------------------

// Every mode keeps the exit contract: a run whose plan could not be shown renames nothing. A
// write error says so and exits 1; a reader that went away (`| head -1`) ends the program
// quietly, as other tools end, by SIGPIPE (141 where there are no signals), never midway
// through a run.
struct TModeCase {
  const char* Label;
  std::vector<std::string> Args;
};

void PrintTo(const TModeCase& c, std::ostream* out) { *out << c.Label; }

enum class TSink { ClosedPipe, DeviceFull };

void PrintTo(TSink sink, std::ostream* out) {
  *out << (sink == TSink::ClosedPipe ? "closed pipe" : "full device");
}

class CliOutputRefused : public ::testing::TestWithParam<std::tuple<TModeCase, TSink>> {};

TEST_P(CliOutputRefused, ExitsOneAndRenamesNothing) {
  const auto& [mode, sink] = GetParam();
  TempDir dir;
  const std::string a = dir.Write("a.txt", "a");
  const std::string b = dir.Write("b.txt", "b");
  TChildRun run;
  run.Args = mode.Args;
  run.Args.insert(run.Args.end(), {a, b});
  if (sink == TSink::ClosedPipe) {
    run.Output = TChildOutput::ClosedPipe;
  } else {
#ifdef _WIN32
    GTEST_SKIP() << "no full device here";
#endif
    run.Output = TChildOutput::ToFile;
    run.OutputFile = "/dev/full";
  }
  const TChildResult result = RunCliWith(run);
  if (sink == TSink::ClosedPipe) {
    EXPECT_EQ(result.ExitCode, 141) << result.Err;
    EXPECT_EQ(result.Err, "");
  } else {
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_EQ(result.Err, "sequora-cli: write error: No space left on device\n");
  }
  EXPECT_EQ(ReadBytes(FsPath(a)), "a");
  EXPECT_EQ(ReadBytes(FsPath(b)), "b");
  EXPECT_EQ(EntriesOf(dir.Path()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliOutputRefused,
    ::testing::Combine(::testing::Values(TModeCase{"Plan", {}}, TModeCase{"PlanJson", {"--json"}},
                                         TModeCase{"Apply", {"--apply"}},
                                         TModeCase{"ApplyJson", {"--apply", "--json"}},
                                         TModeCase{"Help", {"--help"}},
                                         TModeCase{"Version", {"--version"}}),
                       ::testing::Values(TSink::ClosedPipe, TSink::DeviceFull)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Label) +
             (std::get<1>(info.param) == TSink::ClosedPipe ? "ToClosedPipe" : "ToFullDevice");
    });

#ifndef _WIN32
// Once renaming has begun the run goes to its end, since a half-done run is worse than a lost
// report; the exit still says the output was not written. The child may write a file only as
// long as the output before the run (the table's header, or the opening of the JSON document),
// so exactly the report is refused. The limit would hold the run's record back too: the run
// keeps none.
TEST(CliReportRefused, EveryFileIsRenamedAndTheExitIsOne) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "table");
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) files.push_back(dir.Write(name, name));
    std::vector<std::string> args{"--count", "0", "--pad", "1", "--base", "   "};
    if (json) args.push_back("--json");
    args.insert(args.end(), files.begin(), files.end());

    TChildRun run;
    run.Args = args;
    run.Output = TChildOutput::ToFile;
    const std::uint64_t before =
        std::string(json ? "{\"format\":1,\"kind\":\"run\",\"sort\":\"name\",\"reverse\":false,"
                           "\"per_folder\":false,\"order\":\"safe\",\"rows\":["
                         : "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem\tunchanged\t"
                           "result\terror\n")
            .size();
    run.Args.insert(run.Args.begin(), {"--apply", "--no-journal"});
    run.OutputFile = dir / "apply.out";
    run.FileSizeLimit = before;
    const TChildResult result = RunCliWith(run);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("sequora-cli: write error: "), std::string::npos) << result.Err;
    EXPECT_EQ(ReadAll(FsPath(run.OutputFile)).size(), before);
    EXPECT_EQ(ReadBytes(FsPath(dir / "1.txt")), "a.txt");
    EXPECT_EQ(ReadBytes(FsPath(dir / "2.txt")), "b.txt");
    EXPECT_EQ(ReadBytes(FsPath(dir / "3.txt")), "c.txt");
    for (const std::string& file : files) EXPECT_FALSE(Exists(FsPath(file))) << file;
  }
}
#endif

// ---- names that are hard to print -------------------------------------------------------------

// A name can hold what a terminal reads as commands (C1 controls such as U+009B, the control
// sequence introducer) or as a change of direction (bidirectional overrides and isolates), so
// the table shows them escaped, visibly, as "\uHHHH"; C0 controls, DEL and bytes that are not
// UTF-8 as "\xHH". JSON keeps the name.
struct TCellCase {
  const char* Label;
  std::string Name;  // the file's name on disk
  std::string Cell;  // the table's old-name cell
  bool PosixOnly;    // a name Windows cannot hold
};

void PrintTo(const TCellCase& c, std::ostream* out) { *out << c.Label; }

class CliTableCells : public ::testing::TestWithParam<TCellCase> {};

TEST_P(CliTableCells, SteeringCharactersAreEscaped) {
  const TCellCase& c = GetParam();
#ifdef _WIN32
  if (c.PosixOnly) GTEST_SKIP() << "Windows names cannot hold this";
#endif
  TempDir dir;
  const std::string path = dir.Write(c.Name, "x");
  const TChildResult table = RunCli({"--base", "", "--spaces", "keep", "--count", "0", path});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 2u) << table.Out;
  const std::vector<std::string> fields = Fields(lines[1]);
  ASSERT_EQ(fields.size(), 9u) << lines[1];
  EXPECT_EQ(fields[1], c.Cell);
  EXPECT_EQ(fields[2], "1 - " + c.Cell);
  EXPECT_TRUE(IsValidUtf8(table.Out));

  if (!IsValidUtf8(c.Name)) return;
  const TChildResult json = RunCli({"--json", path});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  EXPECT_EQ(rows[0]["old"].Text, c.Name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliTableCells,
    ::testing::Values(
        TCellCase{"Plain", "caf\xC3\xA9 \xF0\x9F\x93\xB7", "caf\xC3\xA9 \xF0\x9F\x93\xB7", false},
        TCellCase{"ControlSequenceIntroducer",
                  "a\xC2\x9B"
                  "31mred",
                  "a\\u009B31mred", false},
        TCellCase{"FirstAndLastC1", "\xC2\x80x\xC2\x9F", "\\u0080x\\u009F", false},
        TCellCase{"NoBreakSpaceIsNoControl",
                  "a\xC2\xA0"
                  "b",
                  "a\xC2\xA0"
                  "b",
                  false},
        TCellCase{"RightToLeftOverride", "photo\xE2\x80\xAEgpj.exe", "photo\\u202Egpj.exe", false},
        TCellCase{"EmbeddingsAndPop",
                  "\xE2\x80\xAA"
                  "a\xE2\x80\xAB"
                  "b\xE2\x80\xAC",
                  "\\u202Aa\\u202Bb\\u202C", false},
        TCellCase{"Isolates",
                  "\xE2\x81\xA6"
                  "a\xE2\x81\xA9",
                  "\\u2066a\\u2069", false},
        TCellCase{"NeighboursOfTheRanges", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                  "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", false},
        TCellCase{"EscapeAndDelete", "a\x1B[31m\x7F", "a\\x1B[31m\\x7F", true},
        TCellCase{"BytesThatAreNotUtf8", "bad\xFF\xFE", "bad\\xFF\\xFE", true},
        TCellCase{"TruncatedSequence", "cut\xE2\x80", "cut\\xE2\\x80", true},
        TCellCase{"EncodedSurrogate", "s\xED\xA0\x80", "s\\xED\\xA0\\x80", true},
        // Long printable runs are checked in blocks of eight bytes: what follows a block, or
        // ends one, is still seen.
        TCellCase{"PrintableEdgesInBlocks", "~~~~~~~~ !}~ !}~ ~", "~~~~~~~~ !}~ !}~ ~", false},
        TCellCase{"ControlEndsABlock", "abcdefgh0123456\x1F", "abcdefgh0123456\\x1F", true},
        TCellCase{"DeleteStartsABlock",
                  "abcdefgh\x7F"
                  "1234567",
                  "abcdefgh\\x7F1234567", true},
        TCellCase{"ByteFFEndsABlock", "abcdefgh1234567\xFF", "abcdefgh1234567\\xFF", true},
        TCellCase{"C1AfterTwoBlocks", "0123456789abcdef\xC2\x9Bx", "0123456789abcdef\\u009Bx",
                  false}),
    TByLabel());

#ifndef _WIN32
struct TOddName {
  const char* Label;
  std::string Bytes;    // the file's name on disk
  std::string JsonOld;  // what "old" decodes to
};

void PrintTo(const TOddName& c, std::ostream* out) { *out << c.Label; }

class CliOddNames : public ::testing::TestWithParam<TOddName> {};

TEST_P(CliOddNames, GetARowAndValidJson) {
  const TOddName& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write(c.Bytes, "x");
  const TChildResult json = RunCli({"--json", "--base", "", path});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  EXPECT_EQ(rows[0]["old"].Text, c.JsonOld);
  // The longest name leaves no room for the number.
  if (c.Bytes.size() < 255) {
    EXPECT_TRUE(rows[0]["problem"].IsNull()) << rows[0]["problem"].Text;
  }

  const TChildResult table = RunCli({path});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 2u) << table.Out;
  EXPECT_EQ(Fields(lines[1]).size(), 9u) << lines[1];
}

// What a script does with the JSON: a name's bytes from its "_bytes" member when it has one
// (base64), else the string itself.
std::string BytesOf(const TJson& row, const std::string& key) {
  const auto bytes = std::find_if(row.Members.begin(), row.Members.end(), [&](const auto& member) {
    return member.first == key + "_bytes";
  });
  if (bytes == row.Members.end()) return row[key].Text;
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t block = 0;
  int bits = 0;
  for (const char c : bytes->second.Text) {
    if (c == '=') break;
    block = (block << 6) | static_cast<std::uint32_t>(kDigits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((block >> bits) & 0xFF);
    }
  }
  return out;
}

// What a script does with a cell of the tab-separated table: \t, \n, \r, \\ and \xHH read
// back as the bytes they stand for.
std::string Unescaped(std::string_view cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char kind = cell[++i];
    if (kind == 't') out += '\t';
    if (kind == 'n') out += '\n';
    if (kind == 'r') out += '\r';
    if (kind == '\\') out += '\\';
    if (kind == 'x') {
      out += static_cast<char>(std::stoi(std::string(cell.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

// Every name comes back exactly from either output: a script that renames the file by what the
// JSON says, or by what the table says, finds it.
TEST_P(CliOddNames, JsonAndTableGiveTheNameBack) {
  const TOddName& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write(c.Bytes, "x");
  const TChildResult json = RunCli({"--json", path});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  const std::string folder = BytesOf(rows[0], "folder");
  EXPECT_EQ(BytesOf(rows[0], "old"), c.Bytes);
  ASSERT_EQ(std::rename((folder + BytesOf(rows[0], "old")).c_str(), (folder + "moved").c_str()), 0)
      << json.Out;
  ASSERT_EQ(std::rename((folder + "moved").c_str(), path.c_str()), 0);

  const TChildResult table = RunCli({path});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 2u) << table.Out;
  const std::vector<std::string> fields = Fields(lines[1]);
  EXPECT_EQ(Unescaped(fields[1]), c.Bytes);
  EXPECT_EQ(std::rename((Unescaped(fields[3]) + Unescaped(fields[1])).c_str(),
                        (folder + "moved").c_str()),
            0)
      << lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Linux, CliOddNames,
    ::testing::Values(
        TOddName{"NotUtf8", "bad\xFF\xFE.txt", "bad\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
        TOddName{"TruncatedSequence", "cut\xE2\x82.txt", "cut\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
        TOddName{"Overlong", "over\xC0\xAF.txt", "over\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
        TOddName{"Surrogate", "sur\xED\xA0\x80.txt", "sur\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
        TOddName{"QuoteBackslashTab", "a\"b\\c\td\ne.txt", "a\"b\\c\td\ne.txt"},
        TOddName{"Unicode", "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt", "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt"},
        TOddName{"LongestNameEndingInFF", std::string(254, 'n') + "\xFF",
                 std::string(254, 'n') + "\xEF\xBF\xBD"}),
    TByLabel());
#else
TEST(CliOddNames, NamesOutsideTheCodePageSurvive) {
  TempDir dir;
  const std::string name = "caf\xC3\xA9 \xD0\x96 \xF0\x9F\x93\xB7.txt";
  const TChildResult json = RunCli({"--json", "--base", "", dir.Write(name, "x")});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  EXPECT_EQ(rows[0]["old"].Text, name);
  EXPECT_TRUE(rows[0]["problem"].IsNull());
}
#endif

}  // namespace
}  // namespace sequora::test
