// The installer the package step makes, run silently in a Windows user's account of its own (a
// Wine prefix made for this test by run.sh): what it installs and registers, the window started
// as Explorer's Send to starts it, an install over an install, and the uninstall with and
// without the user's settings.
#include <windows.h>
#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "support/Child.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sequora";
constexpr wchar_t kCompanyKey[] = L"Software\\Tarvick Software";
constexpr wchar_t kSettingsKey[] = L"Software\\Tarvick Software\\Sequora";
// Long enough for a loaded machine; a run that takes longer has hung.
constexpr DWORD kTimeoutMs = 60000;

fs::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
  const fs::path folder = SUCCEEDED(result) ? fs::path(path) : fs::path();
  CoTaskMemFree(path);
  return folder;
}

// Where the installer puts the program, the shortcuts and the run records.
fs::path InstallFolder() { return KnownFolder(FOLDERID_LocalAppData) / "Programs" / "Sequora"; }
fs::path StartMenuShortcut() { return KnownFolder(FOLDERID_Programs) / "Sequora.lnk"; }
fs::path SendToShortcut() { return KnownFolder(FOLDERID_SendTo) / "Sequora.lnk"; }
fs::path StateFolder() { return KnownFolder(FOLDERID_LocalAppData) / "Sequora"; }

bool SamePath(const fs::path& a, const fs::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool KeyExists(const wchar_t* path) {
  TRegKeyHandle key;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

std::optional<std::wstring> StringValue(const wchar_t* key, const wchar_t* name) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcslen(text.c_str()));
  return text;
}

std::optional<DWORD> NumberValue(const wchar_t* key, const wchar_t* name) {
  DWORD value = 0;
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// The program a shortcut starts, its arguments and its working folder.
struct TShortcut {
  fs::path Target;
  std::wstring Arguments;
  fs::path WorkingFolder;
};

std::optional<TShortcut> ReadShortcut(const fs::path& file) {
  TComPtr<IShellLinkW> link;
  TComPtr<IPersistFile> persist;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Put()))) ||
      FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.Put()))) ||
      FAILED(persist->Load(file.c_str(), STGM_READ))) {
    return std::nullopt;
  }
  wchar_t target[MAX_PATH] = {};
  wchar_t arguments[MAX_PATH] = {};
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) ||
      FAILED(link->GetArguments(arguments, MAX_PATH)) ||
      FAILED(link->GetWorkingDirectory(folder, MAX_PATH))) {
    return std::nullopt;
  }
  return TShortcut{target, arguments, folder};
}

// A text of the version block's English (US) table, of its Unicode code page unless told.
std::string VersionText(const std::vector<char>& block, const wchar_t* name,
                        const wchar_t* table = L"040904B0") {
  const std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query.c_str(), &text, &length) || length == 0) return {};
  return Narrow(static_cast<const wchar_t*>(text));
}

// Starts a command line in a job of its own, waits until it and every process it started have
// ended (an uninstaller hands over to a copy of itself outside the folder it removes) and gives
// the first process's exit code; -1 when it cannot be started or does not end in time.
int RunToEnd(std::wstring commandLine) {
  const TKernelHandle job(CreateJobObjectW(nullptr, nullptr));
  const TKernelHandle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{job.Get(), port.Get()};
  if (!job || !port ||
      !SetInformationJobObject(job.Get(), JobObjectAssociateCompletionPortInformation, &link,
                               sizeof link)) {
    ADD_FAILURE() << "cannot make a job to run " << Narrow(commandLine);
    return -1;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Wine answers ERROR_INTERNAL_ERROR when the new process dies before it has started, which a
  // loaded machine makes happen now and then (seen once in CI, never here): that start is tried
  // again; every other refusal fails at once.
  DWORD refusal = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                       nullptr, nullptr, &startup, &started)) {
      refusal = ERROR_SUCCESS;
      break;
    }
    refusal = GetLastError();
    if (refusal != ERROR_INTERNAL_ERROR) break;
  }
  if (refusal != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot start " << Narrow(commandLine) << ": " << refusal;
    return -1;
  }
  const TKernelHandle process(started.hProcess);
  const TKernelHandle thread(started.hThread);
  if (!AssignProcessToJobObject(job.Get(), process.Get())) {
    TerminateProcess(process.Get(), 1);
    ADD_FAILURE() << "cannot put " << Narrow(commandLine) << " in a job";
    return -1;
  }
  ResumeThread(thread.Get());
  const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    DWORD message = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    if (now >= deadline || !GetQueuedCompletionStatus(port.Get(), &message, &key, &overlapped,
                                                      static_cast<DWORD>(deadline - now))) {
      TerminateJobObject(job.Get(), 1);
      ADD_FAILURE() << Narrow(commandLine) << " did not end within " << kTimeoutMs << " ms";
      return -1;
    }
    if (key == reinterpret_cast<ULONG_PTR>(job.Get()) &&
        message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
      break;
    }
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  return static_cast<int>(exitCode);
}

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// The build's own files, which the installer must carry unchanged.
fs::path BuiltProgram() { return BuildPath(SEQUORA_APP_PATH); }
fs::path BuiltCli() { return BuildPath(SEQUORA_CLI_PATH); }
fs::path SourceFile(const char* name) { return BuildPath(SEQUORA_SOURCE_DIR) / name; }

// Every test starts with Sequora not installed, whatever an earlier one left.
class InstallerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  static void TearDownTestSuite() { CoUninitialize(); }

  void SetUp() override {
    const char* installer = std::getenv("SEQUORA_INSTALLER");
    ASSERT_TRUE(installer && *installer) << "run by run.sh, which makes the installer";
    installer_ = BuildPath(installer);
    StartUninstalled();
  }

  void StartUninstalled() {
    if (KeyExists(kUninstallKey)) Uninstall(L"/REMOVESETTINGS");
    RegDeleteTreeW(HKEY_CURRENT_USER, kCompanyKey);
    RemoveTree(StateFolder());
    RemoveTree(InstallFolder());
  }

  void Install(const std::wstring& args = {}) {
    ASSERT_EQ(RunToEnd(Quoted(installer_) + L" /S" + (args.empty() ? L"" : L" " + args)), 0);
  }

  // Uninstalls by the command the installed-apps list runs, made silent; its exit code.
  static int RunUninstall(const std::wstring& args = {}) {
    const std::optional<std::wstring> command = StringValue(kUninstallKey, L"UninstallString");
    if (!command) {
      ADD_FAILURE() << "no uninstall command registered";
      return -1;
    }
    return RunToEnd(*command + L" /S" + (args.empty() ? L"" : L" " + args));
  }
  void Uninstall(const std::wstring& args = {}) { ASSERT_EQ(RunUninstall(args), 0); }

  // The run records in the state folder (the notes of their lengths beside them not counted).
  static std::size_t RunRecords() {
    std::size_t records = 0;
    for (const TEntryName& entry : EntriesOf(StateFolder() / "runs")) {
      records += entry.Name.extension() == ".jsonl";
    }
    return records;
  }

  // Settings as the window keeps them, and a run record as sequora-cli --apply writes it.
  void MakeSettingsAndRunRecord() {
    const DWORD start = 7;
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"Start", REG_DWORD, &start, sizeof start),
        ERROR_SUCCESS);
    const TempDir files;
    files.Write("a.txt", "a");
    TChildRun apply;
    apply.Program = Utf8(InstallFolder() / "sequora-cli.exe");
    apply.Args = {"--apply", files / "a.txt"};
    const TChildResult cli = RunChild(apply);
    ASSERT_EQ(cli.ExitCode, 0) << cli.Err;
    ASSERT_EQ(RunRecords(), 1u);
  }

  fs::path installer_;
};

TEST_F(InstallerTest, SilentInstallPutsTheProgramWhereTheUserFindsIt) {
  Install();
  const fs::path folder = InstallFolder();

  // The build's programs, unchanged; the README and the license as texts Notepad opens (a .txt,
  // CR LF line ends, the UTF-8 mark) saying what the source's say; and the uninstaller.
  const struct {
    const char* Installed;
    fs::path Original;
    bool Text;
  } files[] = {
      {"Sequora.exe", BuiltProgram(), false},
      {"sequora-cli.exe", BuiltCli(), false},
      {"README.txt", SourceFile("README.md"), true},
      {"LICENSE.txt", SourceFile("LICENSE"), true},
  };
  std::uintmax_t total = 0;
  for (const auto& file : files) {
    const std::optional<std::string> bytes = ReadBytes(folder / file.Installed);
    ASSERT_TRUE(bytes) << file.Installed << " is not installed";
    total += bytes->size();
    if (!file.Text) {
      EXPECT_EQ(*bytes, ReadAll(file.Original)) << file.Installed << " differs from the build's";
      continue;
    }
    EXPECT_TRUE(bytes->starts_with("\xEF\xBB\xBF")) << file.Installed;
    std::string text = bytes->substr(3);
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << file.Installed << ": a line ends in LF alone";
    }
    std::erase(text, '\r');
    EXPECT_EQ(text, ReadAll(file.Original)) << file.Installed << " says other than the source";
  }
  ASSERT_TRUE(Exists(folder / "Uninstall.exe"));
  total += fs::file_size(folder / "Uninstall.exe");
  EXPECT_EQ(EntriesOf(folder).size(), std::size(files) + 1);

  // Both shortcuts start the installed program in its folder, with no arguments of their own:
  // Send to adds the selected paths.
  for (const fs::path& link : {StartMenuShortcut(), SendToShortcut()}) {
    const std::optional<TShortcut> shortcut = ReadShortcut(link);
    ASSERT_TRUE(shortcut) << Utf8(link) << " is missing or unreadable";
    EXPECT_TRUE(SamePath(shortcut->Target, folder / "Sequora.exe")) << Utf8(shortcut->Target);
    EXPECT_EQ(shortcut->Arguments, L"");
    EXPECT_TRUE(SamePath(shortcut->WorkingFolder, folder)) << Utf8(shortcut->WorkingFolder);
  }

  // The entry of the installed-apps list.
  const std::wstring exe = (folder / "Sequora.exe").wstring();
  const std::wstring uninstaller = (folder / "Uninstall.exe").wstring();
  const struct {
    const wchar_t* Name;
    std::wstring Value;
  } strings[] = {
      {L"DisplayName", L"Sequora"},
      {L"DisplayVersion", Widen(SEQUORA_VERSION)},
      {L"Publisher", L"The Sequora developers"},
      {L"DisplayIcon", exe + L",0"},
      {L"InstallLocation", folder.wstring()},
      {L"Readme", (folder / "README.txt").wstring()},
      {L"UninstallString", L"\"" + uninstaller + L"\""},
      {L"QuietUninstallString", L"\"" + uninstaller + L"\" /S"},
  };
  for (const auto& value : strings) {
    EXPECT_EQ(StringValue(kUninstallKey, value.Name), value.Value) << Narrow(value.Name);
  }
  EXPECT_EQ(NumberValue(kUninstallKey, L"VersionMajor"), DWORD{SEQUORA_VERSION_MAJOR});
  EXPECT_EQ(NumberValue(kUninstallKey, L"VersionMinor"), DWORD{SEQUORA_VERSION_MINOR});
  EXPECT_EQ(NumberValue(kUninstallKey, L"NoModify"), 1u);
  EXPECT_EQ(NumberValue(kUninstallKey, L"NoRepair"), 1u);
  // In KiB, rounded either way.
  const std::optional<DWORD> size = NumberValue(kUninstallKey, L"EstimatedSize");
  ASSERT_TRUE(size);
  EXPECT_NEAR(static_cast<double>(*size), static_cast<double>(total) / 1024, 1.0);

  // Both programs say what they are, in the version CMakeLists.txt sets.
  for (const char* name : {"Sequora.exe", "sequora-cli.exe"}) {
    const std::wstring path = (folder / name).wstring();
    std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), nullptr));
    ASSERT_FALSE(block.empty()) << name << " has no version block";
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    EXPECT_EQ(VersionText(block, L"ProductName"), "Sequora") << name;
    EXPECT_EQ(VersionText(block, L"ProductVersion"), SEQUORA_VERSION) << name;
    EXPECT_EQ(VersionText(block, L"FileVersion"), SEQUORA_VERSION) << name;
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), name);
    EXPECT_NE(VersionText(block, L"FileDescription").find("numbered new names"), std::string::npos)
        << name;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(SEQUORA_VERSION_MINOR, SEQUORA_VERSION_MAJOR))
        << name;
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(SEQUORA_VERSION_MINOR, SEQUORA_VERSION_MAJOR))
        << name;
  }
  const std::wstring uninstallerPath = (folder / "Uninstall.exe").wstring();
  std::vector<char> block(GetFileVersionInfoSizeW(uninstallerPath.c_str(), nullptr));
  ASSERT_FALSE(block.empty()) << "Uninstall.exe has no version block";
  ASSERT_TRUE(GetFileVersionInfoW(uninstallerPath.c_str(), 0, static_cast<DWORD>(block.size()),
                                  block.data()));
  // NSIS names its English table by the language's code page.
  WORD* translation = nullptr;
  UINT translationLength = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &translationLength) &&
              translationLength >= 4);
  wchar_t table[9] = {};
  swprintf(table, 9, L"%04x%04x", translation[0], translation[1]);
  EXPECT_EQ(VersionText(block, L"FileDescription", table),
            "Sequora " SEQUORA_VERSION " uninstaller");
}

// The main window's list.
HWND ListViewIn(HWND form) {
  HWND found = nullptr;
  EnumChildWindows(
      form,
      [](HWND window, LPARAM param) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (wcscmp(name, WC_LISTVIEWW) != 0) return TRUE;
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A program started as the shell starts it (a command line and a working folder), once its
// main window shows; ended as the user ends it, by closing the window, or killed if that fails.
class TStartedWindow {
 public:
  TStartedWindow(std::wstring commandLine, const fs::path& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
      ADD_FAILURE() << "cannot start " << Narrow(commandLine) << ": " << GetLastError();
      return;
    }
    process_.Reset(started.hProcess);
    CloseHandle(started.hThread);
    processId_ = started.dwProcessId;
    // Looks again each time the program has not ended within a moment, until the deadline.
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    while (!form_ && GetTickCount64() < deadline &&
           WaitForSingleObject(process_.Get(), 20) == WAIT_TIMEOUT) {
      form_ = ShownMainWindow(processId_);
    }
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process_.Get(), &exitCode);
    EXPECT_TRUE(form_) << "the window did not show (the program's state or exit code: " << exitCode
                       << ")";
  }
  ~TStartedWindow() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.Get(), 1);
  }
  TStartedWindow(const TStartedWindow&) = delete;
  TStartedWindow& operator=(const TStartedWindow&) = delete;

  HWND Form() const { return form_; }

  // The rows its list shows once there are `expected` of them, or as many as it shows at the
  // deadline.
  int RowsOnceThere(int expected) const {
    const HWND list = form_ ? ListViewIn(form_) : nullptr;
    int rows = -1;
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    while (list && rows != expected && GetTickCount64() < deadline &&
           WaitForSingleObject(process_.Get(), 20) == WAIT_TIMEOUT) {
      DWORD_PTR count = 0;
      if (SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
        rows = static_cast<int>(count);
    }
    return rows;
  }

  // Closes the window as its close box does and waits for the program's end; its exit code.
  DWORD Close() {
    if (!form_) return STILL_ACTIVE;
    PostMessageW(form_, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process_.Get(), kTimeoutMs), WAIT_OBJECT_0) << "it did not close";
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process_.Get(), &exitCode);
    return exitCode;
  }

 private:
  TKernelHandle process_;
  DWORD processId_ = 0;
  HWND form_ = nullptr;
};

// Explorer's Send to starts the shortcut's program in its folder with the selected paths after
// the shortcut's own arguments: the new window lists them. A window that is only started and
// closed makes no folder for run records: the first run makes it.
TEST_F(InstallerTest, SendToOpensTheWindowWithTheSelectedPaths) {
  Install();
  const std::optional<TShortcut> shortcut = ReadShortcut(SendToShortcut());
  ASSERT_TRUE(shortcut);
  const TempDir selected;
  const std::string first = selected.Write("first one.txt", "1");
  const std::string second = selected.Write("second.txt", "2");
  TStartedWindow window(
      Quoted(shortcut->Target) + L" " + Quoted(FsPath(first)) + L" " + Quoted(FsPath(second)),
      shortcut->WorkingFolder);
  ASSERT_TRUE(window.Form());
  EXPECT_EQ(window.RowsOnceThere(2), 2);
  EXPECT_EQ(window.Close(), 0u);
  EXPECT_FALSE(Exists(StateFolder()));
}

// Over an earlier install (an older version, its files changed since), the program's files are
// replaced in place and its entry names the new version; the README.md earlier versions installed
// goes (no later uninstall would remove it); what the user keeps there stays.
TEST_F(InstallerTest, InstallOverAnEarlierInstallReplacesItsFiles) {
  Install();
  const fs::path folder = InstallFolder();
  WriteBytes(folder / "Sequora.exe", "an earlier program");
  WriteBytes(folder / "README.txt", "an earlier README");
  WriteBytes(folder / "README.md", "the README as earlier versions installed it");
  WriteBytes(folder / "notes.txt", "the user's");
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion", REG_SZ, L"0.9",
                            sizeof L"0.9"),
            ERROR_SUCCESS);

  Install();
  EXPECT_EQ(ReadAll(folder / "Sequora.exe"), ReadAll(BuiltProgram()));
  EXPECT_NE(ReadAll(folder / "README.txt"), "an earlier README");
  EXPECT_FALSE(Exists(folder / "README.md"));
  EXPECT_EQ(ReadAll(folder / "notes.txt"), "the user's");
  EXPECT_EQ(StringValue(kUninstallKey, L"DisplayVersion"), Widen(SEQUORA_VERSION));
  EXPECT_TRUE(ReadShortcut(SendToShortcut()));
}

// An install in a folder of the user's choice is where the next install goes, and what the
// uninstall removes.
TEST_F(InstallerTest, InstallOverGoesToTheFolderChosenBefore) {
  const TempDir chosen;
  const fs::path folder = chosen.Path() / "My tools";
  Install(L"/D=" + folder.wstring());  // NSIS takes /D= last and unquoted
  ASSERT_TRUE(Exists(folder / "Sequora.exe"));
  EXPECT_EQ(StringValue(kUninstallKey, L"InstallLocation"), folder.wstring());

  Install();
  EXPECT_FALSE(Exists(InstallFolder()));
  ASSERT_TRUE(ReadShortcut(StartMenuShortcut()));
  EXPECT_TRUE(SamePath(ReadShortcut(StartMenuShortcut())->Target, folder / "Sequora.exe"));

  Uninstall();
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(KeyExists(kUninstallKey));
}

// A running Sequora keeps its file from being written or removed: an install over it and the
// uninstall stop before they change anything, rather than leave old and new files mixed or a
// program without its entry, and end with the exit code 2 that the caller sees (the
// uninstaller's own, not that of a copy it hands over to). Sequora.exe itself running, and a
// handle that shares reading alone (as another program that has the file open).
TEST_F(InstallerTest, ProgramInUseStopsTheInstallOverItAndTheUninstall) {
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "Sequora.exe runs" : "a handle that shares reading alone");
    StartUninstalled();
    Install();
    const fs::path folder = InstallFolder();
    WriteBytes(folder / "README.txt", "an earlier README");
    {
      std::optional<TStartedWindow> window;
      TKernelHandle handle;
      if (running) {
        window.emplace(Quoted(folder / "Sequora.exe"), folder);
        ASSERT_TRUE(window->Form());
      } else {
        handle.Reset(CreateFileW((folder / "Sequora.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(handle);
      }
      EXPECT_EQ(RunToEnd(Quoted(installer_) + L" /S"), 2);
      EXPECT_EQ(ReadAll(folder / "README.txt"), "an earlier README");

      EXPECT_EQ(RunUninstall(), 2);
      EXPECT_EQ(RunUninstall(L"/REMOVESETTINGS"), 2);
      for (const char* name : {"Sequora.exe", "sequora-cli.exe", "Uninstall.exe", "LICENSE.txt"})
        EXPECT_TRUE(Exists(folder / name)) << name;
      EXPECT_TRUE(Exists(StartMenuShortcut()));
      EXPECT_TRUE(Exists(SendToShortcut()));
      EXPECT_TRUE(KeyExists(kUninstallKey));
      if (window) {
        EXPECT_EQ(window->Close(), 0u);
      }
    }
    Uninstall();
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(KeyExists(kUninstallKey));
  }
}

// The silent uninstall takes away the program, both shortcuts and its entry; the user's settings
// and run records stay unless /REMOVESETTINGS (the uninstaller's box) says to remove them too.
TEST_F(InstallerTest, SilentUninstallKeepsTheUsersSettingsUnlessAsked) {
  const struct {
    const wchar_t* Args;
    bool SettingsStay;
  } cases[] = {{L"", true}, {L"/REMOVESETTINGS", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Args));
    StartUninstalled();
    Install();
    MakeSettingsAndRunRecord();

    Uninstall(c.Args);
    EXPECT_FALSE(Exists(InstallFolder()));
    EXPECT_FALSE(Exists(StartMenuShortcut()));
    EXPECT_FALSE(Exists(SendToShortcut()));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_EQ(NumberValue(kSettingsKey, L"Start"),
              c.SettingsStay ? std::optional<DWORD>(7) : std::nullopt);
    EXPECT_EQ(RunRecords(), c.SettingsStay ? 1u : 0u);
    if (!c.SettingsStay) {
      // Nothing of ours is left to keep the company's key or the state folder.
      EXPECT_FALSE(KeyExists(kCompanyKey));
      EXPECT_FALSE(Exists(StateFolder()));
    }
  }
}

// A file the user keeps in the program's folder is not the program's: it stays, and the folder
// with it.
TEST_F(InstallerTest, UninstallLeavesWhatTheUserPutInTheFolder) {
  Install();
  WriteBytes(InstallFolder() / "notes.txt", "the user's");
  Uninstall();
  std::vector<std::string> left;
  for (const TEntryName& entry : EntriesOf(InstallFolder())) left.push_back(Utf8(entry.Name));
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(KeyExists(kUninstallKey));
}

}  // namespace
}  // namespace sequora::test
