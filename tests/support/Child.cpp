// Child: starts a program as a child process with chosen standard handles and collects its
// exit code and output.
#include "Child.h"

#include <cwchar>

#include <gtest/gtest.h>

#include "Files.h"
#include "TempDir.h"

#ifdef _WIN32
#include <windows.h>

#include "base/WinHandles.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/PosixHandles.h"
// Runs one program to its end for a test, with separate Windows and POSIX versions of Start behind
// the same RunChild. RunChild puts the input in a temporary file, Start opens the streams,
// launches the child, drains the output pipe if there is one and waits, and RunChild then reads
// the error file. The parent must drop its write end before reading, or the read would not end,
// and must drain before waiting, or a child blocked on a full pipe would not exit. When the parent
// cannot launch the child, ExitCode stays -1.
extern char** environ;
#endif

namespace sequora::test {
namespace {

#ifdef _WIN32

// Quotes one argument so that the child's command-line splitting gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& arg) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  // Backslashes are held back and counted because their meaning depends on what follows: they are
  // special only in front of a quote.
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Each backslash is doubled and one more escapes the quote itself: one backslash before a
      // quote gives 1 * 2 + 1 = 3.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled to keep them from escaping
  // it.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// The TRUE in the security attributes makes the handle inheritable; without it the child could not
// use the handle as a standard stream.
TKernelHandle OpenInheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return TKernelHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void Start(const TChildRun& run, const fs::path& inPath, const fs::path& errPath,
           TChildResult& result) {
  const TKernelHandle in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  const TKernelHandle err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  if (!in || !err) {
    ADD_FAILURE() << "cannot open the child's standard input or error";
    return;
  }
  TKernelHandle outRead;
  TKernelHandle outWrite;
  if (run.Output == TChildOutput::ToFile) {
    outWrite = OpenInheritable(FsPath(run.OutputFile), GENERIC_WRITE, CREATE_ALWAYS);
  } else {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      outRead = TKernelHandle(readEnd);
      outWrite = TKernelHandle(writeEnd);
      // Only the write end is for the child. An inherited read end would leave the child holding a
      // reader of its own output.
      SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    }
    if (run.Output == TChildOutput::ClosedPipe) outRead.Reset();
  }
  if (!outWrite) {
    ADD_FAILURE() << "cannot make the child's standard output";
    return;
  }

  const std::wstring program = BuildPath(run.Program).wstring();
  std::wstring commandLine = QuoteArgument(program);
  for (const std::string& arg : run.Args)
    commandLine += L" " + QuoteArgument(FsPath(arg).wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Get();
  startup.hStdOutput = outWrite.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION process{};
  const std::wstring folder = FsPath(run.WorkingFolder).wstring();
  // CreateProcessW may change the command line in place, so it gets the writable buffer. Handle
  // inheritance has to be on for the three standard handles to reach the child, and a null folder
  // means the test's own.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return;
  }
  const TKernelHandle processHandle(process.hProcess);
  const TKernelHandle threadHandle(process.hThread);
  outWrite.Reset();  // the child holds the only write end now, so its exit ends the reads
  if (outRead) {
    char block[4096];
    DWORD got = 0;
    bool first = true;
    // Once the child's write end is closed and the pipe is empty, ReadFile fails, which is the
    // normal end of this loop.
    while (ReadFile(outRead.Get(), block, sizeof block, &got, nullptr) && got > 0) {
      result.Out.append(block, got);
      if (first && run.AfterFirstOutput) run.AfterFirstOutput();
      first = false;
    }
  }
  // Without a pipe to drain, as for ToFile and ClosedPipe, this wait alone holds the test until
  // the child ends.
  WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(processHandle.Get(), &exitCode);
  result.ExitCode = static_cast<int>(exitCode);
}

#else

// Runs in the child between fork and exec, so it makes only async-signal-safe calls.
[[noreturn]] void ExecChild(const TChildRun& run, int in, int out, int err, char* const* argv) {
  // The copies made by dup2 do not carry the close-on-exec flag, so streams 0 to 2 survive the
  // exec while the originals close.
  if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
      ::dup2(err, STDERR_FILENO) < 0) {
    ::_exit(126);
  }
  // This comes before the exec, so a relative program path is then looked up from the new folder.
  if (!run.WorkingFolder.empty() && ::chdir(run.WorkingFolder.c_str()) != 0) ::_exit(126);
  if (run.FileSizeLimit) {
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, whereas a handler function would be reset.
    ignore.sa_handler = SIG_IGN;
    const rlimit limit{static_cast<rlim_t>(*run.FileSizeLimit),
                       static_cast<rlim_t>(*run.FileSizeLimit)};
    if (::sigaction(SIGXFSZ, &ignore, nullptr) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
  }
  ::execve(argv[0], argv, environ);
  ::_exit(127);
}

void Start(const TChildRun& run, const fs::path& inPath, const fs::path& errPath,
           TChildResult& result) {
  const TUniqueFd in(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC));
  const TUniqueFd err(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!in || !err) {
    ADD_FAILURE() << "cannot open the child's standard input or error";
    return;
  }
  TUniqueFd outRead;
  TUniqueFd outWrite;
  if (run.Output == TChildOutput::ToFile) {
    outWrite.Reset(::open(run.OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  } else {
    int ends[2];
    // Both ends are close-on-exec from the start, so the new program keeps no stray end of the
    // pipe. If the call fails, outWrite stays empty and is caught below.
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      outRead.Reset(ends[0]);
      outWrite.Reset(ends[1]);
    }
    if (run.Output == TChildOutput::ClosedPipe) outRead.Reset();
  }
  if (!outWrite) {
    ADD_FAILURE() << "cannot make the child's standard output";
    return;
  }

  // The argument array is built before the fork because allocating memory is not allowed in the
  // child. It points into argvText, which must not change from here on.
  std::vector<std::string> argvText{run.Program};
  argvText.insert(argvText.end(), run.Args.begin(), run.Args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return;
  }
  if (child == 0) ExecChild(run, in.Get(), outWrite.Get(), err.Get(), argv.data());
  outWrite.Reset();  // the child holds the only write end now, so its exit ends the reads
  if (outRead) {
    char block[4096];
    bool first = true;
    for (;;) {
      const ssize_t got = ::read(outRead.Get(), block, sizeof block);
      // A signal can interrupt the read before any data arrives; that is not the end of the
      // output.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      result.Out.append(block, static_cast<std::size_t>(got));
      if (first && run.AfterFirstOutput) run.AfterFirstOutput();
      first = false;
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  // A child ended by signal 9, for example, gives 128 + 9 = 137.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

// Standard error goes to a file, not a second pipe, so Start has just one pipe to drain. The files
// vanish with the temporary folder, so Err is read before returning.
TChildResult RunChild(const TChildRun& run) {
  const TempDir io;
  const fs::path inPath = io.Path() / "stdin";
  const fs::path errPath = io.Path() / "stderr";
  WriteBytes(inPath, run.Input);
  TChildResult result;
  Start(run, inPath, errPath, result);
  result.Err = ReadAll(errPath);
  return result;
}

#ifdef _WIN32
// Walks the top-level windows until one matches process, class and visibility. The callback has to
// be a plain function without captures, so the search state travels through the LPARAM; returning
// FALSE stops the walk.
HWND ShownMainWindow(DWORD processId) {
  struct TSearch {
    DWORD ProcessId;
    HWND Found;
  } search{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (owner != s.ProcessId || wcscmp(name, L"TMainForm") != 0 || !IsWindowVisible(window))
          return TRUE;
        s.Found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}
#endif

}  // namespace sequora::test
