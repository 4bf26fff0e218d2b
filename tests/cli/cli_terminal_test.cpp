// cli_terminal_test: sequora-cli on a real pseudo-terminal: the table fits 60 and 160 columns
// with wide (CJK) names from two folders, its headings line up with its columns, the Folder
// column appears, and TERM=dumb gets no colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CliTestKit.h"
#include "cli/TerminalTable.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sequora::test {
namespace {

#ifndef _WIN32
struct TPtyResult {
  int ExitCode = -1;
  std::string Out;  // what the terminal received (standard output and error), "\r\n" as "\n"
};

// Runs sequora-cli on a pseudo-terminal `columns` wide, with `env` set in the child.
TPtyResult RunOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& folder = {}) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 50;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::unsetenv("NO_COLOR");
    ::unsetenv("COLUMNS");
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(SEQUORA_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(SEQUORA_CLI_PATH, argv.data());
    ::_exit(127);
  }
  TPtyResult result;
  if (child < 0) {
    ADD_FAILURE() << "forkpty failed";
    return result;
  }
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(master, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the child has gone
    result.Out.append(block, static_cast<std::size_t>(got));
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string plain;
  for (const char c : result.Out) {
    if (c != '\r') plain += c;
  }
  result.Out = plain;
  return result;
}

// Where `part` starts on `line`, in columns.
std::size_t ColumnOf(const std::string& line, std::string_view part) {
  const std::size_t at = line.find(part);
  return at == std::string::npos ? std::string::npos
                                 : DisplayWidth(std::string_view(line).substr(0, at));
}
#endif

struct TWidthCase {
  const char* Label;
  unsigned short Columns;
  bool Shortened;    // whether the long names must be shortened
  bool FolderUnder;  // whether the folder stands on a line of its own under each row
};

void PrintTo(const TWidthCase& c, std::ostream* out) { *out << c.Label; }

class CliTerminal : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(CliTerminal, TableFitsTheTerminal) {
#ifndef _WIN32
  const TWidthCase& c = GetParam();
  TempDir dir;
  // CJK names (two columns a character), a long one, in two folders, given relative to the
  // folder the child runs in.
  const std::vector<std::string> files{
      "\xE5\x86\x99\xE7\x9C\x9F/\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF\xE3\x81\xAE"
      "\xE6\x97\x85\xE8\xA1\x8C\xE5\x86\x99\xE7\x9C\x9F\xE4\xB8\x80.jpg",
      "\xE5\x86\x99\xE7\x9C\x9F/b.jpg",
      "trip/a very long name of a holiday photo taken in the mountains.jpg"};
  for (const std::string& file : files) dir.Write(file, file);
  std::vector<std::string> args{"--base", "Holiday in the mountains"};
  args.insert(args.end(), files.begin(), files.end());
  const TPtyResult result = RunOnTerminal(
      args, c.Columns, {{"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}}, dir.Path().string());
  ASSERT_EQ(result.ExitCode, 0) << result.Out;
  const std::vector<std::string> lines = Lines(result.Out);
  // The order, the heading, three rows (each with its folder under it when there is no room
  // beside it).
  ASSERT_EQ(lines.size(), c.FolderUnder ? 8u : 5u) << result.Out;
  EXPECT_EQ(lines[0], "Numbered by name (--sort name)");
  const std::string& heading = lines[1];
  EXPECT_EQ(heading.find("Folder") == std::string::npos, c.FolderUnder) << heading;
  const std::size_t arrowAt = ColumnOf(heading, "\xE2\x86\x92");
  const std::size_t folderAt = ColumnOf(heading, "Folder");
  for (const std::string& line : lines) {
    // Never wrapped: every line shorter than the terminal.
    EXPECT_LT(DisplayWidth(line), c.Columns) << line;
  }
  bool shortened = false;
  const std::size_t step = c.FolderUnder ? 2 : 1;
  for (std::size_t i = 2; i < lines.size(); i += step) {
    // Lined up under the heading; the folders are absolute.
    EXPECT_EQ(ColumnOf(lines[i], "\xE2\x86\x92"), arrowAt) << lines[i] << "\n" << heading;
    if (c.FolderUnder) {
      EXPECT_EQ(lines[i + 1].rfind("   " + dir.FolderText(), 0), 0u) << lines[i + 1];
    } else {
      EXPECT_EQ(ColumnOf(lines[i], dir.FolderText()), folderAt) << lines[i];
    }
    shortened = shortened || lines[i].find("\xE2\x80\xA6") != std::string::npos;
  }
  EXPECT_EQ(shortened, c.Shortened) << result.Out;
  // Colour only marks problems, and there are none.
  EXPECT_EQ(result.Out.find('\x1B'), std::string::npos);
#else
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#endif
}

INSTANTIATE_TEST_SUITE_P(Widths, CliTerminal,
                         ::testing::Values(TWidthCase{"Sixty", 60, true, true},
                                           TWidthCase{"HundredSixty", 160, false, false}),
                         TByLabel());

// A problem is red where the terminal shows colour; TERM=dumb and NO_COLOR get none. Outside a
// UTF-8 locale the arrow is ASCII.
TEST(CliTerminalStyle, ColourAndArrowFollowTheTerminal) {
#ifndef _WIN32
  TempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  const std::vector<std::string> args{"--of", "/", file};  // an invalid new name: a problem
  const TPtyResult colour = RunOnTerminal(args, 100, {{"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(colour.Out.find("\x1B[31m! Invalid filename"), std::string::npos) << colour.Out;
  const TPtyResult dumb = RunOnTerminal(args, 100, {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(dumb.Out.find('\x1B'), std::string::npos) << dumb.Out;
  EXPECT_NE(dumb.Out.find("! Invalid filename"), std::string::npos) << dumb.Out;
  const TPtyResult ascii = RunOnTerminal(args, 100, {{"TERM", "dumb"}, {"LC_ALL", "C"}});
  EXPECT_NE(ascii.Out.find(" -> "), std::string::npos) << ascii.Out;
  EXPECT_EQ(ascii.Out.find("\xE2\x86\x92"), std::string::npos) << ascii.Out;
#else
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#endif
}

// On a terminal the counts follow the outcomes on standard output; --history is lined up.
TEST(CliTerminalRuns, OutcomesAndHistoryAreLinedUp) {
#ifndef _WIN32
  TempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  const TPtyResult applied =
      RunOnTerminal({"--apply", file}, 100, {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  ASSERT_EQ(applied.ExitCode, 0) << applied.Out;
  EXPECT_NE(applied.Out.find("1 renamed, 0 unchanged, 0 failed\nRecorded as run "),
            std::string::npos)
      << applied.Out;
  const TPtyResult history =
      RunOnTerminal({"--history"}, 100, {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  const std::vector<std::string> lines = Lines(history.Out);
  ASSERT_GE(lines.size(), 2u) << history.Out;
  EXPECT_EQ(lines[0].rfind("Run", 0), 0u) << history.Out;
  EXPECT_EQ(lines[0].find('\t'), std::string::npos);
  // The last run's Rows count stands under its heading's right edge (its folders may stand on
  // a line of their own under it).
  const std::size_t rowsEnd = lines[0].find("Rows") + 4;
  auto last = lines.rbegin();
  while (last != lines.rend() && last->rfind(" ", 0) == 0) ++last;
  ASSERT_NE(last, lines.rend());
  EXPECT_EQ(last->substr(rowsEnd - 1, 1), "1") << history.Out;
  // The undo's preview and the undo itself say which run, and their headings say which way the
  // names go.
  for (const bool apply : {false, true}) {
    std::vector<std::string> args{"--undo"};
    if (apply) args.push_back("--apply");
    const TPtyResult undo = RunOnTerminal(args, 100, {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_EQ(undo.ExitCode, 0) << undo.Out;
    const std::vector<std::string> shown = Lines(undo.Out);
    ASSERT_GE(shown.size(), 3u) << undo.Out;
    EXPECT_EQ(shown[0].rfind(apply ? "Taking back: Run " : "Run ", 0), 0u) << undo.Out;
    // The sentence may take two lines; the heading comes after it.
    const auto heading = std::find_if(shown.begin(), shown.end(), [](const std::string& line) {
      return line.rfind("#  Name now ", 0) == 0;
    });
    ASSERT_NE(heading, shown.end()) << undo.Out;
    EXPECT_NE(heading->find("\xE2\x86\x92 Back to"), std::string::npos) << undo.Out;
    for (const std::string& line : shown) EXPECT_LT(DisplayWidth(line), 100u) << line;
    // Only --apply puts the file back.
    EXPECT_EQ(Exists(FsPath(file)), apply);
  }
  // A run that renamed nothing does not offer to take itself back.
  const TPtyResult failed =
      RunOnTerminal({"--apply", "--skip-problems", "--of", "/", dir.Write("b.txt", "b")}, 100,
                    {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(failed.ExitCode, 1) << failed.Out;
  EXPECT_NE(failed.Out.find("0 renamed, 0 unchanged, 1 failed\nRecorded as run "),
            std::string::npos)
      << failed.Out;
  EXPECT_NE(failed.Out.find("; nothing was renamed.\n"), std::string::npos) << failed.Out;
#else
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#endif
}

// At 60 columns the listing, an undo's preview and the sentences around them fit: folders go
// under their rows, long sentences break between words, and the listing's cells are never cut.
TEST(CliTerminalRuns, HistoryAndUndoFitSixtyColumns) {
#ifndef _WIN32
  TempDir dir;
  const std::string file = dir.Write("a rather long name of a photo.jpg", "a");
  const std::vector<std::pair<std::string, std::string>> env{{"TERM", "dumb"},
                                                             {"LC_ALL", "C.UTF-8"}};
  ASSERT_EQ(RunOnTerminal({"--apply", "--base", "Holiday", file}, 60, env).ExitCode, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--history"}, std::vector<std::string>{"--undo"}}) {
    const TPtyResult shown = RunOnTerminal(args, 60, env);
    ASSERT_EQ(shown.ExitCode, 0) << shown.Out;
    for (const std::string& line : Lines(shown.Out)) EXPECT_LT(DisplayWidth(line), 60u) << line;
    if (args[0] == "--history") {
      EXPECT_EQ(shown.Out.find("\xE2\x80\xA6"), std::string::npos) << shown.Out;
    }
  }
#else
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#endif
}

// A person at a terminal reads counts with their digits grouped (the C locale groups as
// English); a pipe gets plain digits, as scripts read them: the counts after a run and an undo,
// and --history's rows.
TEST(CliTerminalRuns, CountsAreGroupedForPeopleOnly) {
#ifndef _WIN32
  TempDir dir;
  std::vector<std::string> args{"--apply"};
  for (int i = 0; i < 1000; ++i)
    args.push_back(dir.Write(std::string("f").append(std::to_string(1000 + i)), "x"));
  const std::vector<std::pair<std::string, std::string>> env{{"TERM", "dumb"},
                                                             {"LC_ALL", "C.UTF-8"}};
  const TChildResult piped = RunCli(args);
  ASSERT_EQ(piped.ExitCode, 0) << piped.Err;
  EXPECT_NE(piped.Err.find("1000 renamed, 0 unchanged, 0 failed"), std::string::npos) << piped.Err;

  const TPtyResult history = RunOnTerminal({"--history"}, 120, env);
  // Rows and Renamed.
  const std::size_t rowsAt = history.Out.find("1,000");
  ASSERT_NE(rowsAt, std::string::npos) << history.Out;
  EXPECT_NE(history.Out.find("1,000", rowsAt + 1), std::string::npos) << history.Out;
  const std::vector<std::string> rows = Lines(RunCli({"--history"}).Out);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(Fields(rows.back())[2], "1000");

  const TPtyResult undo = RunOnTerminal({"--undo", "--apply"}, 120, env);
  EXPECT_EQ(undo.ExitCode, 0) << undo.Out;
  EXPECT_NE(undo.Out.find("1,000 renamed back, 0 unchanged, 0 failed"), std::string::npos)
      << undo.Out.substr(undo.Out.size() - std::min<std::size_t>(undo.Out.size(), 300));
  const TPtyResult applied = RunOnTerminal(args, 120, env);
  EXPECT_NE(applied.Out.find("1,000 renamed, 0 unchanged, 0 failed"), std::string::npos);
  const TChildResult undone = RunCli({"--undo", "--apply"});
  EXPECT_NE(undone.Err.find("1000 renamed back, 0 unchanged, 0 failed"), std::string::npos)
      << undone.Err;
#else
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#endif
}

}  // namespace
}  // namespace sequora::test
