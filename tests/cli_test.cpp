// cli_test: sequora-cli started as a child process on real temporary files: options, JSON,
// path lists, usage errors and the outcomes of --apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Utf16.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
// Each test builds a TTempDir, passes paths inside it to RunCli and checks the returned
// TChildResult: exit code, standard output and standard error. RunProgram has one body for Windows
// and one for POSIX, but both feed standard input from a file, send standard error to a file and
// drain standard output through a pipe before waiting for the exit. JSON output goes through
// JsonRows, which checks its shape with TJsonReader and hands the rows to the test; table output
// is cut up by Lines and Fields. CliEnvironment changes this process's own variables, and the
// child gets them through environ.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// ---- paths as UTF-8 text ----------------------------------------------------------------------

fs::path U8Path(const std::string& text) {
  // Going through char8_t makes the bytes count as UTF-8 on Windows too, where a path built from a
  // plain std::string would be read in the narrow code page. The Linux cases with names that are
  // not UTF-8 rely on their bytes passing through here unchanged, so that the file made has the
  // name given on the command line.
  return fs::path(std::u8string(text.begin(), text.end()));
}

// The inverse of U8Path, so names read from disk compare with the UTF-8 text of the test cases on
// either platform.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Separator() {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

// Returns void because a fatal GoogleTest assertion needs that. A failure is recorded but leaves
// only this function; the calling test goes on.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps "\n" and NUL as they are, which the path lists of --files-from depend on.
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  ASSERT_TRUE(file.good()) << PathText(path);
}

// An absent or unreadable file gives nullopt and an empty one gives "", so a test can tell a lost
// file from a blank one.
std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // For an empty file this inserts no characters and sets the fail bit of text, but text.str() is
  // still the empty string.
  text << file.rdbuf();
  return text.str();
}

// A folder of its own under the system's temporary folder, removed with its contents.
class TTempDir {
 public:
  // The random number in the name keeps test processes running side by side out of each other's
  // folders. A folder that cannot be created throws, so no test runs without one.
  TTempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    path_ = fs::temp_directory_path() / ("sequora-cli-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  // The overload of remove_all that takes an error_code reports failure without throwing; an
  // exception leaving a destructor would end the whole test run.
  ~TTempDir() {
    std::error_code ignored;  // a leftover temporary folder is no test failure
    fs::remove_all(path_, ignored);
  }
  // The object owns the folder on disk: a copy would delete it while the first object still used
  // it.
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const fs::path& Path() const { return path_; }
  // The folder's text as a row's Folder column shows it: with its trailing separator.
  std::string FolderText() const { return PathText(path_) + Separator(); }
  // Joins text instead of using the path operator, so an argument is exactly FolderText() plus the
  // name, bytes untouched. Tests can therefore compare a row's folder and old name with the same
  // strings.
  std::string Child(const std::string& name) const { return FolderText() + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteBytes(U8Path(Child(name)), bytes);
  }

 private:
  fs::path path_;
};

// ---- running the program ----------------------------------------------------------------------

struct TChildResult {
  // Stays -1 when the child could not be started, which differs from the 0, 1 and 2 that the tests
  // expect.
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

#ifdef _WIN32

using TUniqueHandle = sequora::platform::UniqueHandle;

// Quotes one argument so that the child's command-line splitting gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& arg) {
  // An empty argument must still be quoted, or it would vanish from the command line and "--base"
  // "" would take the next argument as its value.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  // Backslashes are held back until the next character is known, because the splitting treats them
  // specially only when a double quote follows the run.
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Each backslash before a quote is doubled and one more escapes the quote itself: one
      // backslash and a quote become 1 * 2 + 1 = 3 backslashes and the quote, which split back
      // into the original two characters.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      // Before an ordinary character the run is written as it was, so the separators in C:\My
      // Dir\a.txt are not doubled.
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // A run at the end stands before the closing quote, so it is doubled but gets no extra one: two
  // trailing backslashes become four, and the quote after them still closes the argument.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// The program's path as Windows sees it: the build gives a Unix path, which Wine maps on Z:.
std::wstring ProgramPath() {
  std::string path = SEQUORA_CLI_PATH;
  // A path that does not start with a slash is used as it stands; /b/cli becomes Z:\b\cli.
  if (!path.empty() && path[0] == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return sequora::Widen(path);
}

TUniqueHandle OpenInheritable(const fs::path& path, DWORD access, DWORD disposition) {
  // The TRUE makes the handle inheritable; without it the child could not use the handle named in
  // its startup data.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return TUniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Standard error goes to a file rather than a second pipe, so this single thread can read standard
// output to its end without the child blocking on a full error pipe.
TChildResult RunProgram(const std::vector<std::string>& args, const std::string& input) {
  TTempDir io;
  const fs::path inPath = io.Path() / "stdin";
  const fs::path errPath = io.Path() / "stderr";
  WriteBytes(inPath, input);
  TChildResult result;
  {
    // The handles live in this inner block so that they are closed before the error file is read
    // and before TTempDir removes the folder: they are opened without delete sharing, and Windows
    // would refuse to delete the files while they are open.
    TUniqueHandle in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
    TUniqueHandle err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!in || !err || !CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      ADD_FAILURE() << "cannot set up the child's standard handles";
      return result;
    }
    TUniqueHandle outRead(readEnd), outWrite(writeEnd);
    // CreatePipe made both ends inheritable, but the child needs just the write end; the read end
    // is kept in this process.
    SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);

    // The first word of the command line is the program's own name by convention, so the real
    // arguments start after it.
    std::wstring commandLine = QuoteArgument(ProgramPath());
    for (const std::string& arg : args) commandLine += L" " + QuoteArgument(sequora::Widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored and the child's output would not reach
    // the pipe.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION process{};
    const std::wstring program = ProgramPath();
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    // The TRUE turns on handle inheritance, which the standard handles need.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
      return result;
    }
    // CreateProcessW gives the caller a process and a thread handle, and both have to be closed
    // even though the thread's is not used.
    TUniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    outWrite.Reset();  // the child holds the only write end now, so its exit ends the reads
    char block[4096];
    DWORD got = 0;
    // Once the child's write end is gone and the pipe is empty, ReadFile fails with a broken pipe,
    // which is the normal end of this loop.
    while (ReadFile(outRead.Get(), block, sizeof block, &got, nullptr) && got > 0) {
      result.Out.append(block, got);
    }
    // Closing standard output does not prove that the process has ended; asked too early,
    // GetExitCodeProcess would give STILL_ACTIVE instead of the real code.
    WaitForSingleObject(processHandle.Get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(processHandle.Get(), &exitCode);
    result.ExitCode = static_cast<int>(exitCode);
  }
  result.Err = ReadBytes(errPath).value_or("");
  return result;
}

#else

// Owns one file descriptor, with -1 for none. Declaring the moves removes the copies, so two
// objects cannot close the same number.
class TUniqueFd {
 public:
  explicit TUniqueFd(int fd = -1) : fd_(fd) {}
  TUniqueFd(TUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept {
    // Without this check a move onto itself would close the descriptor and then keep -1.
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~TUniqueFd() { Reset(); }
  int Get() const { return fd_; }
  // May be called more than once: the number is set to -1 after closing, so the destructor does
  // not close a number that the system may have given to another file by then.
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Pairs init with destroy on each way out of RunProgram, the early returns included. Copying is
// barred because two objects would then destroy the same actions.
class TSpawnActions {
 public:
  TSpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  TSpawnActions(const TSpawnActions&) = delete;
  TSpawnActions& operator=(const TSpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Standard input comes from a file and standard error goes to one, so only standard output is
// a pipe and reading it to its end cannot deadlock.
TChildResult RunProgram(const std::vector<std::string>& args, const std::string& input) {
  TTempDir io;
  const std::string inPath = PathText(io.Path() / "stdin");
  const std::string errPath = PathText(io.Path() / "stderr");
  WriteBytes(inPath, input);
  TChildResult result;

  int pipeEnds[2];
  // Close-on-exec keeps both original pipe ends out of the started program. Were the write end to
  // leak into a longer-lived process, reading to the end of the output would wait for that process
  // too.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2 failed";
    return result;
  }
  // The owners take both ends at once, so the early return below cannot leak them.
  TUniqueFd outRead(pipeEnds[0]), outWrite(pipeEnds[1]);
  TSpawnActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  // The duplicate made by dup2 does not carry close-on-exec, so standard output stays open in the
  // program while the original write end disappears.
  posix_spawn_file_actions_adddup2(actions.Get(), outWrite.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  // Holds the text that argv points into. It must be complete before the pointers are taken, since
  // a later insertion could move the strings.
  std::vector<std::string> argvText{SEQUORA_CLI_PATH};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);

  pid_t child = 0;
  // The call returns an error number rather than setting errno, hence the comparison with 0.
  // Passing environ hands on the locale and time zone that CliEnvironment set in this process.
  if (posix_spawn(&child, SEQUORA_CLI_PATH, actions.Get(), nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "posix_spawn failed";
    return result;
  }
  // This process must give up its own write end first; while it is open, read would never report
  // the end and the loop below would hang.
  outWrite.Reset();
  char block[4096];
  for (;;) {
    const ssize_t got = read(outRead.Get(), block, sizeof block);
    // A signal can interrupt read before any byte arrives; that is no end of output, so the read
    // is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.Out.append(block, static_cast<std::size_t>(got));
  }
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block in write and never exit. The body is empty because the condition does the retry after a
  // signal.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal gets 128 plus its number, as shells report it: signal 11 gives 139.
  // A crash thus cannot pass for the expected 0, 1 or 2.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Err = ReadBytes(errPath).value_or("");
  return result;
}

#endif

// With no input given the child reads an empty file, so it sees the end at once instead of waiting
// on the terminal of whoever runs the tests.
TChildResult RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(args, input);
}

// ---- a strict JSON reader, enough to check what the program writes ----------------------------

bool IsValidUtf8(std::string_view text) {
  // Takes one code point per turn: the lead byte gives the length and the top bits, and each
  // following byte adds six. Plain ASCII skips the inner block and moves on by one byte.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    if (lead >= 0x80) {
      // C0 and C1 are left out because they could only begin overlong forms, and F5 and above
      // because they would pass 10FFFF.
      if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
      else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
      else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
      else return false;
      // A sequence cut off by the end of the text fails here, before the loop could read past it.
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      // The smallest code point that needs each length, indexed by length; the first two entries
      // only fill the places of 0 and 1. E0 80 80 decodes to 0 in three bytes, below 0x800, and is
      // refused as overlong.
      const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// One parsed value: Kind says which of the other fields counts, and the rest keep their defaults.
// A default object is null, which ReadValue relies on.
struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
  bool Flag = false;
  double Number = 0;
  std::string Text;
  std::vector<TJson> Items;
  // A vector of pairs rather than a map, so that JsonRows can check the order of members and a
  // duplicate key stays visible in Keys().
  std::vector<std::pair<std::string, TJson>> Members;  // in the order written

  bool IsNull() const { return Kind == TKind::Null; }
  // Returns the first member with that name. An absent one records a test failure and yields a
  // shared null value, so a chained access such as row["size"].Kind stays valid and the test can
  // go on.
  const TJson& operator[](std::string_view key) const {
    static const TJson kMissing;
    for (const auto& [name, value] : Members) {
      if (name == key) return value;
    }
    ADD_FAILURE() << "no member " << key;
    return kMissing;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : Members) keys.push_back(member.first);
    return keys;
  }
};

// A recursive-descent parser with pos_ as its one cursor. Each Read function starts at the first
// character of its value and leaves pos_ just after it. On false the cursor and the half-filled
// value mean nothing, so callers pass the failure straight up. It stores string bytes unchecked;
// JsonRows tests the UTF-8 separately.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : text_(text) {}

  // The one value of the text, with nothing but white space after it.
  std::optional<TJson> ReadDocument() {
    TJson value;
    if (!ReadValue(value)) return std::nullopt;
    SkipBlanks();
    // Anything left over, such as a second object or a stray message, makes the whole text
    // invalid.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
  }
  // Moves the cursor only on a match, so alternatives can be tried one after another from the same
  // place.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool ReadValue(TJson& value) {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') return ReadObject(value);
    if (c == '[') return ReadArray(value);
    if (c == '"') {
      value.Kind = TJson::TKind::String;
      return ReadString(value.Text);
    }
    // Nothing is set, because the value handed in is fresh and its Kind is already Null.
    if (Literal("null")) return true;
    if (Literal("true") || Literal("false")) {
      value.Kind = TJson::TKind::Bool;
      // The cursor stands after the word, so the last two letters are "ue" for true and "se" for
      // false.
      value.Flag = text_[pos_ - 1] == 'e' && text_[pos_ - 2] == 'u';  // "true", not "false"
      return true;
    }
    // Whatever matched nothing above ends up here and fails for want of a digit; that is also how
    // a comma before a closing bracket is refused.
    return ReadNumber(value);
  }
  // Reads whole numbers with an optional minus. Of 1.5 it would take just the 1, and the caller
  // would then fail on the point where it expects a comma or a closing bracket.
  bool ReadNumber(TJson& value) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Refuses a lone minus and leading zeros: 0 and -0 pass, 007 does not.
    if (pos_ == digits || (text_[digits] == '0' && pos_ - digits > 1)) return false;
    value.Kind = TJson::TKind::Number;
    value.Number = std::stod(std::string(text_.substr(start, pos_ - start)));
    return true;
  }
  // Writes the shortest UTF-8 form. U+00E9 falls in the second branch: 0xC0 | 3 and 0x80 | 0x29
  // give C3 A9.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Needs four digits, of either case; 00e9 gives 0xE9. The length is checked first, so the loop
  // cannot run past the text.
  bool ReadHex4(std::uint32_t& code) {
    if (pos_ + 4 > text_.size()) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[pos_++];
      code <<= 4;
      if (h >= '0' && h <= '9') code |= h - '0';
      else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
      else return false;
    }
    return true;
  }
  // The caller must have seen the opening quote, since it is skipped unchecked. Returns true after
  // the closing quote; a text that ends earlier fails at the bottom.
  bool ReadString(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;  // must be escaped
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!ReadHex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!Literal("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
          }
          AppendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool ReadArray(TJson& value) {
    value.Kind = TJson::TKind::Array;
    ++pos_;
    SkipBlanks();
    // The empty array is handled before the loop, because the loop demands a value first and after
    // each comma.
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      TJson item;
      if (!ReadValue(item)) return false;
      value.Items.push_back(std::move(item));
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }
  bool ReadObject(TJson& value) {
    value.Kind = TJson::TKind::Object;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      SkipBlanks();
      std::string key;
      // The quote is checked here because ReadString skips its first character without looking.
      if (pos_ >= text_.size() || text_[pos_] != '"' || !ReadString(key)) return false;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      TJson member;
      if (!ReadValue(member)) return false;
      value.Members.emplace_back(std::move(key), std::move(member));
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The rows of the program's JSON, after checking that standard output is exactly one valid
// object {"rows":[...]} whose rows carry the expected members in order.
std::vector<TJson> JsonRows(const std::string& out, bool withOutcome) {
  // Does not stop on bad UTF-8, so the checks below still run and show what else is wrong.
  EXPECT_TRUE(IsValidUtf8(out)) << out;
  const std::optional<TJson> document = TJsonReader(out).ReadDocument();
  if (!document) {
    ADD_FAILURE() << "not one JSON value: " << out;
    return {};
  }
  // The key list is compared before ["rows"] is looked up, so a missing member gives this one
  // message and not a second from operator[].
  if (document->Kind != TJson::TKind::Object || document->Keys() != std::vector<std::string>{"rows"} ||
      (*document)["rows"].Kind != TJson::TKind::Array) {
    ADD_FAILURE() << "not {\"rows\":[...]}: " << out;
    return {};
  }
  // Comparing the whole list with each row's keys catches a missing, extra or reordered member.
  // Result and error are expected only after --apply.
  std::vector<std::string> keys{"index", "old", "new", "folder", "size", "time", "attributes",
                                "problem"};
  if (withOutcome) {
    keys.push_back("result");
    keys.push_back("error");
  }
  const std::vector<TJson>& rows = (*document)["rows"].Items;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Keys(), keys) << "row " << i;
    // Indexes start at 0 and follow the order of output, unlike the numbers in new names, which
    // start at --start.
    EXPECT_EQ(rows[i]["index"].Number, static_cast<double>(i));
  }
  // Returns a copy, since the rows belong to the local document.
  return rows;
}

// The final line end adds no empty line, but an empty line in between is kept: "a\n\nb\n" gives
// three entries. A "\r" would stay in its line, so comparing whole lines also checks for bare
// "\n".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Keeps empty fields, so n tabs always give n + 1 fields and a blank problem column still counts.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // At the last field tab is npos and the length comes out huge; substr cuts it to the end of
    // the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The child sees a fixed locale and time zone, whatever the machine's.
class CliEnvironment : public ::testing::Environment {
 public:
  // Runs once before the first test, and RunProgram passes these variables on. On Windows nothing
  // is fixed, so the tests there check just the shape of a time.
  void SetUp() override {
#ifndef _WIN32
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
#endif
  }
};
// The variable exists so that registration happens during static initialization, before the tests
// start. GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CliEnvironment);

// ---- the naming options -----------------------------------------------------------------------

struct TNamingCase {
  // Becomes the end of the test's name, so it must be unique in its suite and hold nothing but
  // letters, digits and underscores.
  const char* Label;
  std::vector<std::string> Files;  // in their sorted order
  std::vector<std::string> Args;
  // New names, matched to Files by position.
  std::vector<std::string> Expected;
  bool PosixOnly = false;  // names Windows cannot give a file
};

// Already in the order the rows come in. The three cover a name with a blank and a capital
// extension, a plain one and one without an extension.
const std::vector<std::string> kThree{"Beach Photo.JPG", "cat.txt", "notes"};

class CliNaming : public ::testing::TestWithParam<TNamingCase> {};

// Checks the plan alone: without --apply the new names are reported and nothing is renamed. Exit
// code 0 is expected even where a name could not be used, as in SlashOf.
TEST_P(CliNaming, OptionsGiveTheFieldsTexts) {
  const TNamingCase& c = GetParam();
#ifdef _WIN32
  if (c.PosixOnly) GTEST_SKIP() << "Windows file names cannot end in a dot";
#endif
  TTempDir dir;
  std::vector<std::string> args{"--json"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  // Added last to first: the rows still come in sorted order.
  for (auto it = c.Files.rbegin(); it != c.Files.rend(); ++it) {
    dir.Write(*it, *it);
    args.push_back(dir.Child(*it));
  }
  const TChildResult result = RunCli(args);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  // Fatal, because the loop below uses the row number as an index into Files and Expected.
  ASSERT_EQ(rows.size(), c.Expected.size()) << result.Out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["old"].Text, c.Files[i]);
    EXPECT_EQ(rows[i]["new"].Text, c.Expected[i]) << "row " << i;
    EXPECT_EQ(rows[i]["folder"].Text, dir.FolderText());
  }
}

// In OldNamesOfEleven, start 9 and count 3 number the files 9 to 11, so the total is 11 and the
// numbers get two digits; removing blanks then turns "09 of 11" into "09of11". A base of "" keeps
// the old name, while one of blanks leaves the number alone, as in 0.jpg. In archive.TAR.GZ just
// the last extension is lowered.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CliNaming,
    ::testing::Values(
        TNamingCase{"FirstRun", kThree, {},
                    {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"Holiday", kThree,
                    {"--start", "1", "--count", "0", "--pad", "3", "--sep", "-", "--base",
                     "Holiday", "--lower-ext", "--spaces", "keep"},
                    {"001-Holiday.jpg", "002-Holiday.txt", "003-Holiday"}},
        TNamingCase{"OldNamesOfEleven", kThree,
                    {"--start", "9", "--count", "3", "--pad", "0", "--of", " of ", "--sep", " ",
                     "--base", "", "--keep-ext", "--spaces", "remove"},
                    {"09of11BeachPhoto.JPG", "10of11cat.txt", "11of11notes"}},
        TNamingCase{"BlankBase", kThree,
                    {"--start", "0", "--count", "0", "--pad", "1", "--sep", "_", "--base", "   ",
                     "--spaces", "keep"},
                    {"0.jpg", "1.txt", "2"}},
        TNamingCase{"TrimmedBase", kThree,
                    {"--count", "0", "--pad", "2", "--sep", "_", "--base", "  My  Trip ",
                     "--keep-ext", "--spaces", "remove"},
                    {"01_MyTrip.JPG", "02_MyTrip.txt", "03_MyTrip"}},
        TNamingCase{"SlashOf", kThree,
                    {"--count", "10", "--of", "/", "--sep", "_", "--base", "Trip", "--keep-ext",
                     "--spaces", "keep"},
                    {"1/10_Trip.JPG", "2/10_Trip.txt", "3/10_Trip"}},
        TNamingCase{"UnderscoredOldNames", kThree,
                    {"--count", "0", "--sep", "_", "--base", "", "--keep-ext", "--spaces",
                     "underscore"},
                    {"1_Beach_Photo.JPG", "2_cat.txt", "3_notes"}},
        TNamingCase{"UnusualExtensions",
                    {".profile", "archive.TAR.GZ", "readme."},
                    {"--count", "0", "--sep", "-", "--base", "", "--spaces", "keep"},
                    {"1-.profile", "2-archive.TAR.gz", "3-readme."},
                    true}),
    [](const auto& info) { return std::string(info.param.Label); });

// Each option once against the first-run values, in both spellings, so a swapped or dropped
// option shows.
INSTANTIATE_TEST_SUITE_P(
    EachOption, CliNaming,
    ::testing::Values(
        TNamingCase{"Start", kThree, {"--start", "9"},
                    {"09_of_11_-_Unknown.jpg", "10_of_11_-_Unknown.txt", "11_of_11_-_Unknown"}},
        TNamingCase{"CountZero", kThree, {"--count=0"},
                    {"1_-_Unknown.jpg", "2_-_Unknown.txt", "3_-_Unknown"}},
        TNamingCase{"CountLarger", kThree, {"--count", "100"},
                    {"1_of_100_-_Unknown.jpg", "2_of_100_-_Unknown.txt", "3_of_100_-_Unknown"}},
        TNamingCase{"Pad", kThree, {"--pad=3"},
                    {"001_of_003_-_Unknown.jpg", "002_of_003_-_Unknown.txt",
                     "003_of_003_-_Unknown"}},
        TNamingCase{"Of", kThree, {"--of", "+"},
                    {"1+3_-_Unknown.jpg", "2+3_-_Unknown.txt", "3+3_-_Unknown"}},
        TNamingCase{"Sep", kThree, {"--sep=~"},
                    {"1_of_3~Unknown.jpg", "2_of_3~Unknown.txt", "3_of_3~Unknown"}},
        TNamingCase{"Base", kThree, {"--base", "Trip"},
                    {"1_of_3_-_Trip.jpg", "2_of_3_-_Trip.txt", "3_of_3_-_Trip"}},
        TNamingCase{"EmptyBaseByEquals", kThree, {"--base="},
                    {"1_of_3_-_Beach_Photo.jpg", "2_of_3_-_cat.txt", "3_of_3_-_notes"}},
        TNamingCase{"KeepExt", kThree, {"--keep-ext"},
                    {"1_of_3_-_Unknown.JPG", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"LowerExtAfterKeep", kThree, {"--keep-ext", "--lower-ext"},
                    {"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}},
        TNamingCase{"SpacesKeep", kThree, {"--spaces=keep"},
                    {"1 of 3 - Unknown.jpg", "2 of 3 - Unknown.txt", "3 of 3 - Unknown"}},
        TNamingCase{"SpacesRemove", kThree, {"--spaces", "remove"},
                    {"1of3-Unknown.jpg", "2of3-Unknown.txt", "3of3-Unknown"}},
        TNamingCase{"ValueLikeAnOption", kThree, {"--base", "--json"},
                    {"1_of_3_-_--json.jpg", "2_of_3_-_--json.txt", "3_of_3_-_--json"}}),
    [](const auto& info) { return std::string(info.param.Label); });

// ---- output shapes ----------------------------------------------------------------------------

TEST(CliJson, FolderAndMissingPathHaveNullSizeAndTime) {
  TTempDir dir;
  dir.Write("a.txt", "hello");
  fs::create_directory(U8Path(dir.Child("sub")));
#ifndef _WIN32
  // 2026-12-15 09:30:00 UTC; the child runs with TZ=UTC.
  const timeval times[2] = {{1797327000, 0}, {1797327000, 0}};
  ASSERT_EQ(utimes(dir.Child("a.txt").c_str(), times), 0);
#endif
  const TChildResult result =
      RunCli({"--json", dir.Child("sub"), dir.Child("gone.txt"), dir.Child("a.txt")});
  // A path that does not exist is a problem of its row, not an error of the run, so the exit code
  // stays 0.
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  ASSERT_EQ(rows.size(), 3u) << result.Out;
  // The rows are looked up by name, so this test does not depend on how folders and missing paths
  // are sorted. The pointers refer into rows, which outlives the map.
  std::map<std::string, const TJson*> byName;
  for (const TJson& row : rows) byName[row["old"].Text] = &row;
  ASSERT_EQ(byName.size(), 3u);

  const TJson& file = *byName.at("a.txt");
  EXPECT_EQ(file["size"].Kind, TJson::TKind::Number);
  EXPECT_EQ(file["size"].Number, 5);
  ASSERT_EQ(file["time"].Kind, TJson::TKind::String);
  // Date, "T" and time make 10 + 1 + 8 = 19 characters. This holds in any time zone, while the
  // exact value below needs the fixed UTC.
  EXPECT_EQ(file["time"].Text.size(), 19u) << file["time"].Text;
#ifndef _WIN32
  EXPECT_EQ(file["time"].Text, "2026-12-15T09:30:00");
#endif
  EXPECT_TRUE(file["problem"].IsNull());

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
  TTempDir dir;
  dir.Write("b.txt", "12");
  dir.Write("a.txt", "1");
  // The paths are given in reverse, so the order below comes from sorting. The slash makes each
  // new name invalid and so fills the problem column.
  const TChildResult result = RunCli({"--of", "/", dir.Child("b.txt"), dir.Child("a.txt")});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 3u) << result.Out;
  EXPECT_EQ(lines[0], "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem");
  const std::vector<std::string> first = Fields(lines[1]);
  const std::vector<std::string> second = Fields(lines[2]);
  ASSERT_EQ(first.size(), 8u);
  ASSERT_EQ(second.size(), 8u);
  // Row 0 carries number 1: the index counts from 0, the name from the default start. The time is
  // left to a separate check, as it depends on when the file was written.
  EXPECT_EQ((std::vector<std::string>{first[0], first[1], first[2], first[3], first[4]}),
            (std::vector<std::string>{"0", "a.txt", "1/2_-_Unknown.txt", dir.FolderText(), "1"}));
  EXPECT_EQ((std::vector<std::string>{second[0], second[1], second[2], second[4]}),
            (std::vector<std::string>{"1", "b.txt", "2/2_-_Unknown.txt", "2"}));
  EXPECT_FALSE(first[5].empty());
  EXPECT_EQ(first[7], "Invalid filename");
}

TEST(CliInfo, HelpAndVersionGoToStandardOutput) {
  const TChildResult version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // SEQUORA_VERSION is a string literal that the compiler joins with its neighbours, so the output
  // must match the built version exactly.
  EXPECT_EQ(version.Out, "sequora-cli " SEQUORA_VERSION "\n");
  EXPECT_EQ(version.Err, "");
  const TChildResult help = RunCli({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  // rfind with position 0 tries just the beginning, so this is a test for a prefix.
  EXPECT_EQ(help.Out.rfind("Usage: sequora-cli", 0), 0u) << help.Out;
  EXPECT_EQ(help.Err, "");
}

// ---- --files-from -----------------------------------------------------------------------------

struct TListCase {
  const char* Label;
  std::string Separator;  // between and after the listed paths
  // Adds --null, so it has to agree with Separator: true goes with NUL, false with line ends.
  bool Null;
  bool FromStdin;
};

class CliFilesFrom : public ::testing::TestWithParam<TListCase> {};

// The list names b before a, and c comes as an argument, yet the rows are a, b, c: paths from both
// sources end up in one sorted set, each listed once.
TEST_P(CliFilesFrom, ListedPathsFollowTheArguments) {
  const TListCase& c = GetParam();
  TTempDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) dir.Write(name, name);
  // An empty entry between the two paths is skipped.
  const std::string list = dir.Child("b.txt") + c.Separator + c.Separator + dir.Child("a.txt") +
                           c.Separator;
  std::vector<std::string> args{"--json"};
  if (c.Null) args.push_back("--null");
  std::string input;
  if (c.FromStdin) {
    // The dash stands for standard input, the one place where these tests give RunCli an input.
    args.push_back("--files-from=-");
    input = list;
  } else {
    // The list lies in the same folder as the files but gets no row, since just the named paths
    // are taken.
    dir.Write("list", list);
    args.push_back("--files-from");
    args.push_back(dir.Child("list"));
  }
  args.push_back(dir.Child("c.txt"));
  const TChildResult result = RunCli(args, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  std::vector<std::string> names;
  for (const TJson& row : rows) names.push_back(row["old"].Text);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"})) << result.Out;
  for (const TJson& row : rows) EXPECT_EQ(row["folder"].Text, dir.FolderText());
}

// The NUL separator is built by count and character, because the literal "\0" would turn into an
// empty string. A list with "\r\n" is tried on Windows alone.
INSTANTIATE_TEST_SUITE_P(Sources, CliFilesFrom,
                         ::testing::Values(TListCase{"Lines", "\n", false, false},
                                           TListCase{"LinesOnStdin", "\n", false, true},
                                           TListCase{"Nul", std::string(1, '\0'), true, false},
                                           TListCase{"NulOnStdin", std::string(1, '\0'), true, true}
#ifdef _WIN32
                                           ,
                                           TListCase{"CrLf", "\r\n", false, false}
#endif
                                           ),
                         [](const auto& info) { return std::string(info.param.Label); });

// A path with a blank at its end is a path of its own, not trimmed.
TEST(CliFilesFromEdges, OnlyTheLineEndIsStripped) {
  TTempDir dir;
#ifndef _WIN32
  dir.Write("x ", "x");
  dir.Write("list", dir.Child("x ") + "\n");
  const TChildResult result = RunCli({"--json", "--files-from", dir.Child("list")});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, false);
  ASSERT_EQ(rows.size(), 1u);
  // Were the blank trimmed, the path would name a file that does not exist and the problem would
  // not be null.
  EXPECT_EQ(rows[0]["old"].Text, "x ");
  EXPECT_TRUE(rows[0]["problem"].IsNull());
#else
  GTEST_SKIP() << "Windows names cannot end in a blank";
#endif
}

// ---- usage errors -----------------------------------------------------------------------------

struct TUsageCase {
  const char* Label;
  // May hold the placeholders "@" and "@missing", which the test replaces with paths in its own
  // folder.
  std::vector<std::string> Args;
};

class CliUsage : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(CliUsage, ExitsTwoWithOneLineOnStandardError) {
  TTempDir dir;
  dir.Write("a.txt", "a");
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().Args) {
    // "@" stands for a real file, "@missing" for a path that does not exist.
    if (arg == "@") args.push_back(dir.Child("a.txt"));
    else if (arg == "@missing") args.push_back(dir.Child("no-such-list"));
    else args.push_back(arg);
  }
  const TChildResult result = RunCli(args);
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err.rfind("sequora-cli: ", 0), 0u) << result.Err;
  // Fatal, because back() on an empty string is undefined.
  ASSERT_FALSE(result.Err.empty());
  EXPECT_EQ(result.Err.back(), '\n');
  // One line end in all, together with the check that it comes last, means exactly one complete
  // line.
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  // A refused command line must leave the file under its old name, which matters most for the case
  // with --apply.
  EXPECT_TRUE(fs::exists(U8Path(dir.Child("a.txt"))));
}

// In MissingValue the option stands last because an option takes the next argument as its value
// even if that begins with dashes, as the ValueLikeAnOption case above shows.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(TUsageCase{"UnknownOption", {"--bogus", "@"}},
                      TUsageCase{"SingleDashOption", {"-x", "@"}},
                      TUsageCase{"MissingValue", {"@", "--start"}},
                      TUsageCase{"BadSpaces", {"--spaces", "maybe", "@"}},
                      TUsageCase{"EmptySpaces", {"--spaces=", "@"}},
                      TUsageCase{"FlagWithValue", {"--json=yes", "@"}},
                      TUsageCase{"NoPaths", {"--json"}},
                      TUsageCase{"NothingAtAll", {}},
                      TUsageCase{"UnreadableList", {"--files-from", "@missing", "@"}},
                      TUsageCase{"ApplyWithBadOption", {"--apply", "--pad", "@", "--nope"}}),
    [](const auto& info) { return std::string(info.param.Label); });

// ---- --apply ----------------------------------------------------------------------------------

struct TApplyCase {
  const char* Label;
  std::vector<std::string> Files;     // sorted; each holds "<name> content"
  std::vector<std::string> Folders;   // extra folders in the same place, not listed
  std::vector<std::string> Args;
  // "renamed", "unchanged" or "failed".
  std::vector<std::string> Results;   // per row, in list order
  std::vector<std::string> Errors;    // per row: the exact reason, "*" any reason, "" none
  // The pair 3.txt, 2.txt means that 3.txt must hold "2.txt content", so a mix-up of files shows
  // even when the names are right.
  std::map<std::string, std::string> After;  // file name -> the old name whose content it holds
  // In these cases 1 as soon as one row failed, otherwise 0.
  int ExitCode;
};

class CliApply : public ::testing::TestWithParam<TApplyCase> {};

TEST_P(CliApply, RenamesAndReportsEachRow) {
  const TApplyCase& c = GetParam();
  TTempDir dir;
  std::vector<std::string> args{"--apply", "--json"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  for (const std::string& name : c.Files) {
    dir.Write(name, name + " content");
    args.push_back(dir.Child(name));
  }
  // Made empty and kept out of the arguments; the check on disk relies on their still being empty.
  for (const std::string& name : c.Folders) fs::create_directory(U8Path(dir.Child(name)));

  const TChildResult result = RunCli(args);
  EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
  const std::vector<TJson> rows = JsonRows(result.Out, true);
  // Protects the loop's indexing into Files, Results and Errors.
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
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    if (entry.is_directory()) {
      // A new name such as 1/2_-_Unknown.txt, taken as a path, would put the file into folder 1;
      // its staying empty shows that this did not happen.
      EXPECT_TRUE(fs::is_empty(entry.path())) << "something moved into " << PathText(entry.path());
      continue;
    }
    // An unreadable file counts as "?", which equals none of the expected contents and so fails
    // the comparison.
    onDisk[PathText(entry.path().filename())] = ReadBytes(entry.path()).value_or("?");
  }
  std::map<std::string, std::string> expected;
  for (const auto& [name, source] : c.After) expected[name] = source + " content";
  // Comparing whole maps also catches a file too many, such as a leftover under a temporary name.
  EXPECT_EQ(onDisk, expected);
}

// In TargetStillThere row 0 wants 2.txt while row 1 still holds it, so it fails; row 1 then moves
// to 3.txt. One failure does not stop later rows, and the failed one is not tried again. In
// DotDotNeverLeavesTheFolder the new name is 1/../x.txt, refused as a name before any rename.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliApply,
    ::testing::Values(
        TApplyCase{"AllRenamed",
                   {"a.txt", "b.txt", "c.txt"}, {},
                   {"--count", "0", "--pad", "1", "--base", "   "},
                   {"renamed", "renamed", "renamed"}, {"", "", ""},
                   {{"1.txt", "a.txt"}, {"2.txt", "b.txt"}, {"3.txt", "c.txt"}}, 0},
        TApplyCase{"TargetStillThere",
                   {"1.txt", "2.txt"}, {},
                   {"--start", "2", "--count", "0", "--pad", "1", "--base", "   "},
                   {"failed", "renamed"}, {"*", ""},
                   {{"1.txt", "1.txt"}, {"3.txt", "2.txt"}}, 1},
        TApplyCase{"SameNameUnchanged",
                   {"1.txt", "b.txt"}, {},
                   {"--count", "0", "--base", "   "},
                   {"unchanged", "renamed"}, {"", ""},
                   {{"1.txt", "1.txt"}, {"2.txt", "b.txt"}}, 0},
        TApplyCase{"SlashNeverMovesIntoASubfolder",
                   {"a.txt", "b.txt"}, {"1", "2"},
                   {"--of", "/"},
                   {"failed", "failed"}, {"Invalid filename", "Invalid filename"},
                   {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}, 1},
        TApplyCase{"DotDotNeverLeavesTheFolder",
                   {"a.txt"}, {},
                   {"--count", "0", "--sep", "/../", "--base", "x"},
                   {"failed"}, {"Invalid filename"},
                   {{"a.txt", "a.txt"}}, 1}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(CliApplyTable, PlanThenOutcomesThenCounts) {
  TTempDir dir;
  dir.Write("1.txt", "one");
  dir.Write("2.txt", "two");
  const TChildResult result =
      RunCli({"--apply", "--start", "2", "--count", "0", "--pad", "1", "--base", "   ",
              dir.Child("1.txt"), dir.Child("2.txt")});
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  const std::vector<std::string> lines = Lines(result.Out);
  // Three lines of plan, one blank, the heading of the outcomes, two outcomes and the counts make
  // eight.
  ASSERT_EQ(lines.size(), 8u) << result.Out;
  EXPECT_EQ(lines[0], "index\told\tnew\tfolder\tsize\ttime\tattributes\tproblem");
  EXPECT_EQ(Fields(lines[1])[2], "2.txt");
  EXPECT_EQ(Fields(lines[2])[2], "3.txt");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "index\told\tnew\tresult");
  EXPECT_EQ(lines[5].rfind("0\t1.txt\t2.txt\tfailed: ", 0), 0u) << lines[5];
  // Longer than the bare prefix, so some reason follows "failed: ". Its wording is left open.
  EXPECT_GT(lines[5].size(), std::string("0\t1.txt\t2.txt\tfailed: ").size());
  EXPECT_EQ(lines[6], "1\t2.txt\t3.txt\trenamed");
  EXPECT_EQ(lines[7], "1 renamed, 0 unchanged, 1 failed");
  EXPECT_EQ(ReadBytes(U8Path(dir.Child("1.txt"))), "one");
  EXPECT_EQ(ReadBytes(U8Path(dir.Child("3.txt"))), "two");
  // The name is free at the end: its file moved to 3.txt after row 0 had already failed to take
  // it.
  EXPECT_FALSE(fs::exists(U8Path(dir.Child("2.txt"))));
}

// ---- names that are hard to print -------------------------------------------------------------

#ifndef _WIN32
struct TOddName {
  const char* Label;
  std::string Bytes;        // the file's name on disk
  // Equal to Bytes for valid UTF-8; otherwise each offending byte appears as U+FFFD, the bytes EF
  // BF BD.
  std::string JsonOld;      // what "old" decodes to
};

class CliOddNames : public ::testing::TestWithParam<TOddName> {};

TEST_P(CliOddNames, GetARowAndValidJson) {
  const TOddName& c = GetParam();
  TTempDir dir;
  dir.Write(c.Bytes, "x");
  // The empty base carries the old name into the new one, so the odd bytes pass through both
  // members and must still raise no problem.
  const TChildResult json = RunCli({"--json", "--base", "", dir.Child(c.Bytes)});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  EXPECT_EQ(rows[0]["old"].Text, c.JsonOld);
  EXPECT_TRUE(rows[0]["problem"].IsNull()) << rows[0]["problem"].Text;

  const TChildResult table = RunCli({dir.Child(c.Bytes)});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  const std::vector<std::string> lines = Lines(table.Out);
  // Two lines and eight fields show that a tab or line end inside a name does not break the table;
  // QuoteBackslashTab has both.
  ASSERT_EQ(lines.size(), 2u) << table.Out;
  EXPECT_EQ(Fields(lines[1]).size(), 8u) << lines[1];
}

// The replacement goes by byte, not by sequence: the cut-off E2 82 gives two marks and the encoded
// surrogate ED A0 80 gives three.
INSTANTIATE_TEST_SUITE_P(
    Linux, CliOddNames,
    ::testing::Values(TOddName{"NotUtf8", "bad\xFF\xFE.txt", "bad\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                      TOddName{"TruncatedSequence", "cut\xE2\x82.txt", "cut\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                      TOddName{"Overlong", "over\xC0\xAF.txt", "over\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                      TOddName{"Surrogate", "sur\xED\xA0\x80.txt",
                               "sur\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                      TOddName{"QuoteBackslashTab", "a\"b\\c\td\ne.txt", "a\"b\\c\td\ne.txt"},
                      TOddName{"Unicode", "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt",
                               "caf\xC3\xA9 \xF0\x9F\x93\xB7.txt"}),
    [](const auto& info) { return std::string(info.param.Label); });
#else
TEST(CliOddNames, NamesOutsideTheCodePageSurvive) {
  TTempDir dir;
  // An accented Latin letter, a Cyrillic one and an emoji: no single-byte code page holds all
  // three, so the name survives only if it stays Unicode on the whole way through the child.
  const std::string name = "caf\xC3\xA9 \xD0\x96 \xF0\x9F\x93\xB7.txt";
  dir.Write(name, "x");
  const TChildResult json = RunCli({"--json", "--base", "", dir.Child(name)});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<TJson> rows = JsonRows(json.Out, false);
  ASSERT_EQ(rows.size(), 1u) << json.Out;
  EXPECT_EQ(rows[0]["old"].Text, name);
  EXPECT_TRUE(rows[0]["problem"].IsNull());
}
#endif

}  // namespace
