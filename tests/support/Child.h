// Child: starts a program as a child process with chosen standard handles and collects its
// exit code and output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace sequora::test {

// Where the child's standard output goes.
enum class TChildOutput {
  Captured,    // a pipe read to its end into TChildResult::Out
  ToFile,      // the file TChildRun::OutputFile, made or truncated (a device such as /dev/full too)
  ClosedPipe,  // a pipe whose read end is closed before the child starts: every write fails
};

struct TChildRun {
  std::string Program;            // UTF-8 path of the executable as the build names it
  std::vector<std::string> Args;  // after the program's name
  std::string Input;              // the bytes of standard input (a file, so no deadlock)
  TChildOutput Output = TChildOutput::Captured;
  std::string OutputFile;     // for ToFile
  std::string WorkingFolder;  // the child's working folder; empty: the test's own
  // POSIX: the largest file the child may write (RLIMIT_FSIZE), with SIGXFSZ ignored in it so
  // that a write past the limit fails instead of ending the child.
  std::optional<std::uint64_t> FileSizeLimit;
  // For Captured output: called once the first block of output has been read, before the rest
  // is. A child whose output outgrows the pipe waits in its write until then.
  std::function<void()> AfterFirstOutput;
};

struct TChildResult {
  int ExitCode = -1;  // 128 + the signal's number for a child ended by a signal (POSIX)
  std::string Out;    // standard output, when captured
  std::string Err;    // standard error, always captured
};

// Runs the child to its end. A child that cannot be started fails the current test.
TChildResult RunChild(const TChildRun& run);

#ifdef _WIN32
// The visible main window (window class "TMainForm") of the process, once it shows; null until
// then.
HWND ShownMainWindow(DWORD processId);
#endif

}  // namespace sequora::test
