// The main window's settings: the first start, a save and the next start, and stored values that
// are bad, off screen or out of range. Each test sets up the settings key it needs (the key
// outlives the test program).
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "WindowTestKit.h"
#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "settings/StoredSettings.h"
#include "support/Child.h"
#include "support/Paths.h"
#include "support/RegistryValues.h"
#include "ui/Controls.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

constexpr wchar_t kKeyPath[] = L"Software\\Tarvick Software\\Sequora";

// Stores a value exactly as given, past the program's own code.
void SetRaw(const std::string& name, DWORD type, const Bytes& data) {
  ASSERT_TRUE(test::SetRaw(kKeyPath, name, type, data)) << name;
}

// A stored value's type and bytes; REG_NONE and nothing when it is missing.
std::pair<DWORD, Bytes> GetRaw(const std::string& name) { return test::GetRaw(kKeyPath, name); }

Strings StoredValueNames() {
  TkcRegistry reg;
  Strings names;
  if (reg.OpenKeyReadOnly(kSettingsKey)) reg.GetValueNames(names);
  std::sort(names.begin(), names.end());
  return names;
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

std::string RectText(const RECT& r) {
  std::ostringstream text;
  text << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
  return text.str();
}

std::string BoundsText(int left, int top, int width, int height) {
  return RectText(ui::Place(left, top, width, height));
}

// The one monitor's work area (the test display has one).
RECT WorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// Everything the settings give the window, as one line that shows what differs.
struct TShown {
  std::string Bounds;
  std::vector<int> Columns;
  std::string StartAt, Count, ZeroPad, BaseName, OfText, Separator;
  int LowerCase;  // BST_...
  int Spaces;     // BST_...

  std::string Text() const {
    std::ostringstream text;
    text << "bounds " << Bounds << " | columns";
    for (int width : Columns) text << " " << width;
    text << " | start '" << StartAt << "' count '" << Count << "' pad '" << ZeroPad << "' base '"
         << BaseName << "' of '" << OfText << "' sep '" << Separator << "' | case " << LowerCase
         << " spaces " << Spaces;
    return text.str();
  }
};

TShown Shown(const TMainForm& form) {
  TShown shown;
  shown.Bounds = RectText(WindowRect(form.Handle()));
  for (int n = 0; n < 6; ++n) shown.Columns.push_back(ListView_GetColumnWidth(form.ListView(), n));
  shown.StartAt = ui::GetText(form.EditStart());
  shown.Count = ui::GetText(form.EditOf());
  shown.ZeroPad = ui::GetText(form.EditZero());
  shown.BaseName = ui::GetText(form.EditBase());
  shown.OfText = ui::GetText(form.EditOfT());
  shown.Separator = ui::GetText(form.EditSeperator());
  shown.LowerCase = Button_GetCheck(form.CbCase());
  shown.Spaces = Button_GetCheck(form.cbSpaces());
  return shown;
}

// The core composes from what the fields show.
void ExpectCoreFollowsTheFields(TMainForm& form) {
  const TNamingOptions& options = form.FileList().Options;
  EXPECT_EQ(options.StartAt, ui::GetText(form.EditStart()));
  EXPECT_EQ(options.Count, ui::GetText(form.EditOf()));
  EXPECT_EQ(options.ZeroPad, ui::GetText(form.EditZero()));
  EXPECT_EQ(options.BaseName, ui::GetText(form.EditBase()));
  EXPECT_EQ(options.OfText, ui::GetText(form.EditOfT()));
  EXPECT_EQ(options.Separator, ui::GetText(form.EditSeperator()));
  EXPECT_EQ(options.LowerCaseExt, Button_GetCheck(form.CbCase()) == BST_CHECKED);
  const int box = Button_GetCheck(form.cbSpaces());
  const TSpacesState spaces = box == BST_CHECKED         ? TSpacesState::Checked
                              : box == BST_INDETERMINATE ? TSpacesState::Grayed
                                                         : TSpacesState::Unchecked;
  EXPECT_EQ(options.Spaces, spaces);
}

// Settings tests start from an empty key and open the window on what they stored.
class MainWindowSettingsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    openWithStoredSettings_ = true;
    ClearSettings();
  }

  // Ends the window as closing the program does (the settings are saved), and starts anew.
  TMainForm& Reopen(const std::vector<std::string>& args = {}) {
    form_.reset();
    PumpPending();
    return Open(args);
  }
};

TEST_F(MainWindowSettingsTest, FirstStartShowsTheFirstRunValuesAndTheDesign) {
  TMainForm& form = Open();
  const ui::TScaler scale{ui::DpiOf(form.Handle())};
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_EQ(PanelText(form.StatusBar(), 0), "no objects entered");
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "");
  EXPECT_FALSE(IsWindowEnabled(form.OkBtn()));
  TShown expected{BoundsText(scale(43), scale(30), scale(550), scale(408)),
                  {scale(100), scale(100), scale(100), scale(50), scale(50), scale(50)},
                  "1",
                  "0",
                  "0",
                  "Unknown",
                  " of ",
                  " - ",
                  BST_CHECKED,
                  BST_INDETERMINATE};
  EXPECT_EQ(Shown(form).Text(), expected.Text());
  ExpectCoreFollowsTheFields(form);
  EXPECT_TRUE(errorBoxes_.empty());
  // Loading made the key; saving fills it.
  TkcRegistry reg;
  EXPECT_TRUE(reg.KeyExists(kSettingsKey));
  EXPECT_EQ(StoredValueNames(), Strings{});

  form_.reset();
  EXPECT_EQ(StoredValueNames(),
            (Strings{"BaseName", "Count", "FileListColumn0", "FileListColumn1", "FileListColumn2",
                     "FileListColumn3", "FileListColumn4", "FileListColumn5", "FileListColumnDpi",
                     "LowerCase", "MainFormXY", "OfText", "SeperatorText", "Spaces", "StartAt",
                     "ZeroPad"}));
  struct Value {
    const char* name;
    DWORD type;
    Bytes data;
  };
  const Value values[] = {
      {"MainFormXY", REG_BINARY, Int32Bytes({scale(43), scale(30), scale(550), scale(408)})},
      {"FileListColumn0", REG_DWORD, Int32Bytes({scale(100)})},
      {"FileListColumn3", REG_DWORD, Int32Bytes({scale(50)})},
      {"FileListColumnDpi", REG_DWORD, Int32Bytes({scale.Dpi})},
      {"StartAt", REG_SZ, Utf16Bytes(L"1")},
      {"Count", REG_SZ, Utf16Bytes(L"0")},
      {"ZeroPad", REG_SZ, Utf16Bytes(L"0")},
      {"BaseName", REG_SZ, Utf16Bytes(L"Unknown")},
      {"OfText", REG_SZ, Utf16Bytes(L" of ")},
      {"SeperatorText", REG_SZ, Utf16Bytes(L" - ")},
      {"LowerCase", REG_DWORD, Int32Bytes({1})},
      {"Spaces", REG_SZ, Utf16Bytes(L"Convert")},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(GetRaw(v.name).first, v.type);
    EXPECT_EQ(GetRaw(v.name).second, v.data);
  }
}

TEST_F(MainWindowSettingsTest, NextStartShowsWhatTheUserLeft) {
  TMainForm& form = Open();
  // The user moves and sizes the window, drags the column dividers, and fills the fields.
  SetWindowPos(form.Handle(), nullptr, 210, 140, 700, 520, SWP_NOZORDER);
  const int widths[] = {150, 90, 210, 40, 120, 75};
  for (int n = 0; n < 6; ++n) ListView_SetColumnWidth(form.ListView(), n, widths[n]);
  ui::SetText(form.EditStart(), "5");
  ui::SetText(form.EditOf(), "12");
  ui::SetText(form.EditZero(), "3");
  ui::SetText(form.EditBase(), "Trip \xc3\xa9t\xc3\xa9");
  ui::SetText(form.EditOfT(), " von ");
  ui::SetText(form.EditSeperator(), "_");
  SendMessageW(form.CbCase(), BM_CLICK, 0, 0);    // checked -> unchecked
  SendMessageW(form.cbSpaces(), BM_CLICK, 0, 0);  // grayed -> checked
  PumpPending();
  const TShown left = Shown(form);
  EXPECT_EQ(left.Text(),
            "bounds 210,140 700x520 | columns 150 90 210 40 120 75 | start '5' count '12' pad '3' "
            "base 'Trip \xc3\xa9t\xc3\xa9' of ' von ' sep '_' | case 0 spaces 1");

  TMainForm& again = Reopen();
  EXPECT_EQ(Shown(again).Text(), left.Text());
  ExpectCoreFollowsTheFields(again);
  EXPECT_TRUE(errorBoxes_.empty());
  EXPECT_EQ(GetRaw("MainFormXY").second, Int32Bytes({210, 140, 700, 520}));
  EXPECT_EQ(GetRaw("FileListColumn2").second, Int32Bytes({210}));
  EXPECT_EQ(GetRaw("BaseName").second, Utf16Bytes(L"Trip \u00e9t\u00e9"));
  EXPECT_EQ(GetRaw("LowerCase").second, Int32Bytes({0}));
  EXPECT_EQ(GetRaw("Spaces").second, Utf16Bytes(L"Yes"));
}

// Column widths are kept with the dpi they were left at and come back as wide to the eye at the
// screen's dpi (here 96); widths kept without a dpi were left at 96. The next save keeps them in
// this screen's pixels, with its dpi.
TEST_F(MainWindowSettingsTest, ColumnWidthsKeptAtAnotherDpiComeBackAsWide) {
  ASSERT_EQ(ui::DpiOf(nullptr), 96) << "the test prefix runs at 96 dpi";
  const std::vector<int> at96 = {150, 90, 210, 40, 120, 76};
  struct Case {
    const char* what;
    int storedDpi;  // 0: none kept
    std::vector<int> stored;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"no dpi kept", 0, at96, at96},
      {"kept at 96", 96, at96, at96},
      {"kept at 144", 144, {225, 135, 315, 60, 180, 114}, at96},
      {"kept at 192", 192, {300, 180, 420, 80, 240, 152}, at96},
      {"kept at 72", 72, {112, 67, 157, 30, 90, 57}, {149, 89, 209, 40, 120, 76}},
      {"kept at 120, to the nearest pixel",
       120,
       {101, 99, 3, 1, 0, 10000},
       {81, 79, 2, 1, 0, 8000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    ClearSettings();
    for (int n = 0; n < 6; ++n) SetRaw(ColumnValueName(n), REG_DWORD, Int32Bytes({c.stored[n]}));
    if (c.storedDpi) SetRaw("FileListColumnDpi", REG_DWORD, Int32Bytes({c.storedDpi}));
    EXPECT_EQ(Shown(Open()).Columns, c.shown);
    form_.reset();
    for (int n = 0; n < 6; ++n)
      EXPECT_EQ(GetRaw(ColumnValueName(n)).second, Int32Bytes({c.shown[n]})) << n;
    EXPECT_EQ(GetRaw("FileListColumnDpi").second, Int32Bytes({96}));
  }
}

// A value of the user's registry set for one test and put back as it was after it.
class TScopedValue {
 public:
  TScopedValue(std::wstring key, std::string name, DWORD type, const Bytes& data)
      : key_(std::move(key)), name_(std::move(name)), saved_(test::GetRaw(key_, name_)) {
    EXPECT_TRUE(test::SetRaw(key_, name_, type, data)) << name_;
  }
  ~TScopedValue() {
    if (saved_.first == REG_NONE) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), Widen(name_).c_str());
    } else {
      test::SetRaw(key_, name_, saved_.first, saved_.second);
    }
  }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  std::wstring key_;
  std::string name_;
  std::pair<DWORD, Bytes> saved_;
};

// Sequora.exe itself, started on a screen of 144 dpi after a use at 96 dpi: the columns are as
// wide to the eye as they were left, whether the widths were kept with their dpi, without it (as
// before it was kept), or not at all (the design widths). A start and a close make no runs
// folder.
TEST_F(MainWindowSettingsTest, ProgramStartedAt144DpiAfterUseAt96ScalesTheColumns) {
  const std::vector<int> left = {100, 100, 100, 50, 50, 50};
  const std::vector<int> at144 = {150, 150, 150, 75, 75, 75};
  struct Case {
    const char* what;
    bool widthsKept;
    bool dpiKept;
  };
  const Case cases[] = {
      {"kept with their dpi", true, true},
      {"kept without a dpi", true, false},
      {"none kept", false, false},
  };
  // Where Windows (and Wine, as each program starts) reads the screen's dpi.
  const TScopedValue screenDpi(L"Control Panel\\Desktop", "LogPixels", REG_DWORD,
                               Int32Bytes({144}));
  // The test display has no window manager, whom Wine would wait for as a managed window closes.
  const TScopedValue unmanaged(L"Software\\Wine\\AppDefaults\\Sequora.exe\\X11 Driver", "Managed",
                               REG_SZ, Utf16Bytes(L"N"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettings();
    if (c.widthsKept) {
      for (int n = 0; n < 6; ++n) SetRaw(ColumnValueName(n), REG_DWORD, Int32Bytes({left[n]}));
    }
    if (c.dpiKept) SetRaw("FileListColumnDpi", REG_DWORD, Int32Bytes({96}));

    std::wstring commandLine = L"\"" + BuildPath(SEQUORA_APP_PATH).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started))
        << GetLastError();
    const TKernelHandle process(started.hProcess);
    const TKernelHandle thread(started.hThread);
    HWND form = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      form = ShownMainWindow(started.dwProcessId);
      return form != nullptr || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
    }));
    ASSERT_TRUE(form) << "the window did not show";
    HWND list = FindWindowExW(form, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(list);
    std::vector<int> shown;
    for (int n = 0; n < 6; ++n) {
      DWORD_PTR width = 0;
      SendMessageTimeoutW(list, LVM_GETCOLUMNWIDTH, n, 0, SMTO_ABORTIFHUNG, 10000, &width);
      shown.push_back(static_cast<int>(width));
    }
    EXPECT_EQ(shown, at144);

    PostMessageW(form, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; }))
        << "it did not close";
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.Get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    for (int n = 0; n < 6; ++n)
      EXPECT_EQ(GetRaw(ColumnValueName(n)).second, Int32Bytes({at144[n]})) << n;
    EXPECT_EQ(GetRaw("FileListColumnDpi").second, Int32Bytes({144}));
    EXPECT_FALSE(std::filesystem::exists(state_->Path() / "Sequora"));
  }
}

// "Spaces" is compared exactly: "Convert" grays the box, "Yes" checks it, anything else clears it.
TEST_F(MainWindowSettingsTest, SpacesTextsGiveTheBoxItsState) {
  struct Case {
    const char* stored;  // null: not stored
    int state;
    const char* savedAgain;
  };
  const Case cases[] = {
      {nullptr, BST_INDETERMINATE, "Convert"},
      {"Convert", BST_INDETERMINATE, "Convert"},
      {"Yes", BST_CHECKED, "Yes"},
      {"No", BST_UNCHECKED, "No"},
      {"yes", BST_UNCHECKED, "No"},
      {"convert", BST_UNCHECKED, "No"},
      {"", BST_UNCHECKED, "No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(not stored)");
    form_.reset();
    ClearSettings();
    if (c.stored) SetRaw("Spaces", REG_SZ, Utf16Bytes(Widen(c.stored)));
    TMainForm& form = Open();
    EXPECT_EQ(Button_GetCheck(form.cbSpaces()), c.state);
    ExpectCoreFollowsTheFields(form);
    form_.reset();
    EXPECT_EQ(GetRaw("Spaces").second, Utf16Bytes(Widen(c.savedAgain)));
  }
}

TEST_F(MainWindowSettingsTest, CountIsRestoredUnlessFilesAreGiven) {
  Strings paths = MakeFiles({"b.txt", "a.txt"});
  struct Case {
    bool withFiles;
    const char* count;
  };
  for (const Case& c : {Case{false, "7"}, Case{true, "2"}}) {
    SCOPED_TRACE(c.withFiles);
    form_.reset();
    ClearSettings();
    SetRaw("Count", REG_SZ, Utf16Bytes(L"7"));
    TMainForm& form = Open(c.withFiles ? paths : Strings{});
    EXPECT_EQ(ui::GetText(form.EditOf()), c.count);
    ExpectCoreFollowsTheFields(form);
    if (c.withFiles) {
      EXPECT_EQ(Column(form.ListView(), 1),
                (Strings{"1_of_2_-_Unknown.txt", "2_of_2_-_Unknown.txt"}));
    }
  }
}

TEST_F(MainWindowSettingsTest, EmptyBaseNameStaysEmpty) {
  TMainForm& form = Open();
  ui::SetText(form.EditBase(), "");
  form_.reset();
  EXPECT_EQ(GetRaw("BaseName").first, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(GetRaw("BaseName").second, Utf16Bytes(L""));
  TMainForm& again = Open();
  EXPECT_EQ(ui::GetText(again.EditBase()), "");
  EXPECT_EQ(again.FileList().Options.BaseName, "");
}

TEST_F(MainWindowSettingsTest, MaximisedWindowReopensNormalWithTheMaximisedBounds) {
  TMainForm& form = Open();
  ShowWindow(form.Handle(), SW_MAXIMIZE);
  PumpPending();
  ASSERT_TRUE(IsZoomed(form.Handle()));
  const RECT maximised = WindowRect(form.Handle());
  TMainForm& again = Reopen();
  EXPECT_FALSE(IsZoomed(again.Handle()));
  EXPECT_EQ(RectText(WindowRect(again.Handle())), RectText(maximised));
}

// A window closed while minimised keeps its normal bounds, not the place of its icon.
TEST_F(MainWindowSettingsTest, MinimisedWindowKeepsItsNormalBounds) {
  TMainForm& form = Open();
  SetWindowPos(form.Handle(), nullptr, 260, 120, 640, 470, SWP_NOZORDER);
  ShowWindow(form.Handle(), SW_MINIMIZE);
  PumpPending();
  ASSERT_TRUE(IsIconic(form.Handle()));
  form_.reset();
  EXPECT_EQ(GetRaw("MainFormXY").second, Int32Bytes({260, 120, 640, 470}));
}

// Stored bounds that meet the screen are applied as stored (the size raised to the minimum);
// bounds off the screen come back onto it at their size.
TEST_F(MainWindowSettingsTest, StoredBoundsComeBackOnScreen) {
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  const RECT work = WorkArea();
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  const ui::TScaler scale{ui::DpiOf(nullptr)};
  struct Case {
    const char* what;
    std::array<std::int32_t, 4> stored;
    std::string expected;
  };
  const Case cases[] = {
      {"on screen", {120, 90, 620, 460}, BoundsText(120, 90, 620, 460)},
      {"smaller than the minimum",
       {100, 80, 100, 100},
       BoundsText(100, 80, scale(550), scale(408))},
      {"partly off the top left", {-300, -20, 640, 480}, BoundsText(-300, -20, 640, 480)},
      {"off to the bottom right",
       {work.right + 4000, work.bottom + 3000, 640, 480},
       BoundsText(work.right - 640, work.bottom - 480, 640, 480)},
      {"off to the left", {-5000, 100, 640, 480}, BoundsText(work.left, 100, 640, 480)},
      {"off and larger than the screen",
       {work.right + 10, 0, workWidth + 500, workHeight + 400},
       BoundsText(work.left, work.top, workWidth, workHeight)},
      {"at the far ends of the numbers",
       {INT32_MIN, INT32_MAX, 640, 480},
       BoundsText(work.left, work.bottom - 480, 640, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    ClearSettings();
    SetRaw("MainFormXY", REG_BINARY,
           Int32Bytes({c.stored[0], c.stored[1], c.stored[2], c.stored[3]}));
    TMainForm& form = Open();
    EXPECT_EQ(RectText(WindowRect(form.Handle())), c.expected);
    EXPECT_TRUE(errorBoxes_.empty());
  }
}

// A bad stored value counts as missing: its field gets its first-run or design value, every other
// value is restored, the command-line files are added, no error box shows, and the next save
// writes the value afresh.
TEST_F(MainWindowSettingsTest, BadStoredValuesNeverStopTheStart) {
  const ui::TScaler scale{ui::DpiOf(nullptr)};
  const std::string designBounds = BoundsText(scale(43), scale(30), scale(550), scale(408));

  struct Case {
    const char* what;
    const char* name;
    DWORD type;
    Bytes data;
    std::function<void(TShown&)> expect;  // what differs from the good values
    DWORD savedType;
  };
  // (Texts are assigned as std::string: GCC 12 takes a short literal assigned in these lambdas
  // for an overlapping copy and warns.)
  const Case cases[] = {
      {"bounds as a string", "MainFormXY", REG_SZ, Utf16Bytes(L"120,90"),
       [&](TShown& s) { s.Bounds = designBounds; }, REG_BINARY},
      {"bounds as an expandable string", "MainFormXY", REG_EXPAND_SZ, Utf16Bytes(L"0123456"),
       [&](TShown& s) { s.Bounds = designBounds; }, REG_BINARY},
      {"bounds as an integer", "MainFormXY", REG_DWORD, Int32Bytes({7}),
       [&](TShown& s) { s.Bounds = designBounds; }, REG_BINARY},
      {"bounds of 20 bytes", "MainFormXY", REG_BINARY, Int32Bytes({120, 90, 620, 460, 1}),
       [&](TShown& s) { s.Bounds = designBounds; }, REG_BINARY},
      {"bounds of 8 bytes", "MainFormXY", REG_BINARY, Int32Bytes({120, 90}),
       [&](TShown& s) { s.Bounds = designBounds; }, REG_BINARY},
      {"column width as a string", "FileListColumn2", REG_SZ, Utf16Bytes(L"130"),
       [&](TShown& s) { s.Columns[2] = scale(100); }, REG_DWORD},
      {"column width of 8 bytes", "FileListColumn4", REG_DWORD, Int32Bytes({70, 0}),
       [&](TShown& s) { s.Columns[4] = scale(50); }, REG_DWORD},
      {"negative column width", "FileListColumn1", REG_DWORD, Int32Bytes({-5}),
       [&](TShown& s) { s.Columns[1] = scale(100); }, REG_DWORD},
      {"column width of 20000", "FileListColumn0", REG_DWORD, Int32Bytes({20000}),
       [&](TShown& s) { s.Columns[0] = scale(100); }, REG_DWORD},
      // A dpi no screen had leaves the widths as they were stored at 96 dpi.
      {"column dpi as a string", "FileListColumnDpi", REG_SZ, Utf16Bytes(L"144"), [](TShown&) {},
       REG_DWORD},
      {"column dpi of 0", "FileListColumnDpi", REG_DWORD, Int32Bytes({0}), [](TShown&) {},
       REG_DWORD},
      {"column dpi of 100000", "FileListColumnDpi", REG_DWORD, Int32Bytes({100000}), [](TShown&) {},
       REG_DWORD},
      {"start as an integer", "StartAt", REG_DWORD, Int32Bytes({5}),
       [](TShown& s) { s.StartAt = std::string("1"); }, REG_SZ},
      {"zero pad as a multi-string", "ZeroPad", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"2\0", 2)),
       [](TShown& s) { s.ZeroPad = std::string("0"); }, REG_SZ},
      {"base name without its zero, read as its text", "BaseName", REG_SZ, Utf16Bytes(L"Tr", false),
       [](TShown& s) { s.BaseName = std::string("Tr"); }, REG_SZ},
      {"of text of an odd number of bytes", "OfText", REG_SZ, Bytes{' ', 0, 'v'},
       [](TShown& s) { s.OfText = std::string(" of "); }, REG_SZ},
      {"separator as binary", "SeperatorText", REG_BINARY, Utf16Bytes(L"_"),
       [](TShown& s) { s.Separator = std::string(" - "); }, REG_SZ},
      {"base name as an expandable string, read as written", "BaseName", REG_EXPAND_SZ,
       Utf16Bytes(L"%TEMP%"), [](TShown& s) { s.BaseName = std::string("%TEMP%"); }, REG_SZ},
      {"lower case as a string", "LowerCase", REG_SZ, Utf16Bytes(L"0"),
       [](TShown& s) { s.LowerCase = BST_CHECKED; }, REG_DWORD},
      {"lower case of two bytes", "LowerCase", REG_DWORD, Bytes{0, 0},
       [](TShown& s) { s.LowerCase = BST_CHECKED; }, REG_DWORD},
      {"spaces as an integer", "Spaces", REG_DWORD, Int32Bytes({1}),
       [](TShown& s) { s.Spaces = BST_INDETERMINATE; }, REG_SZ},
  };
  const Strings paths = MakeFiles({"b.txt", "a.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    errorBoxes_.clear();
    ClearSettings();
    // Good values for everything, then the one bad value.
    SetRaw("MainFormXY", REG_BINARY, Int32Bytes({120, 90, 620, 460}));
    const int widths[] = {110, 120, 130, 60, 70, 80};
    for (int n = 0; n < 6; ++n) SetRaw(ColumnValueName(n), REG_DWORD, Int32Bytes({widths[n]}));
    SetRaw("StartAt", REG_SZ, Utf16Bytes(L"5"));
    SetRaw("Count", REG_SZ, Utf16Bytes(L"9"));
    SetRaw("ZeroPad", REG_SZ, Utf16Bytes(L"2"));
    SetRaw("BaseName", REG_SZ, Utf16Bytes(L"Trip"));
    SetRaw("OfText", REG_SZ, Utf16Bytes(L" von "));
    SetRaw("SeperatorText", REG_SZ, Utf16Bytes(L"_"));
    SetRaw("LowerCase", REG_DWORD, Int32Bytes({0}));
    SetRaw("Spaces", REG_SZ, Utf16Bytes(L"Yes"));
    SetRaw(c.name, c.type, c.data);

    TMainForm& form = Open(paths);
    TShown expected{BoundsText(120, 90, 620, 460),
                    {110, 120, 130, 60, 70, 80},
                    "5",
                    "2",
                    "2",
                    "Trip",
                    " von ",
                    "_",
                    BST_UNCHECKED,
                    BST_CHECKED};
    c.expect(expected);
    EXPECT_EQ(Shown(form).Text(), expected.Text());
    ExpectCoreFollowsTheFields(form);
    EXPECT_EQ(Column(form.ListView(), 0), (Strings{"a.txt", "b.txt"}));
    EXPECT_EQ(PanelText(form.StatusBar(), 0), "2 objects entered");
    EXPECT_TRUE(errorBoxes_.empty());

    form_.reset();
    EXPECT_EQ(GetRaw(c.name).first, c.savedType);
    EXPECT_EQ(StoredValueNames().size(), 16u);
  }
}

// The parent key only takes volatile subkeys, so the settings key cannot be made: the start
// shows the first-run values without a word; the end renames as asked and then says that the
// settings were not kept.
TEST_F(MainWindowSettingsTest, SettingsThatCannotBeKeptAreReportedAtTheEnd) {
  struct TVolatileParent {
    TVolatileParent() {
      TkcRegistry reg;
      reg.DeleteKey("\\Software\\Tarvick Software");
      TRegKeyHandle key;
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tarvick Software", 0, nullptr,
                      REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr);
    }
    ~TVolatileParent() {
      TkcRegistry reg;
      reg.DeleteKey("\\Software\\Tarvick Software");
    }
  } parent;

  TMainForm& form = Open(MakeFiles({"x.txt"}));
  TkcRegistry reg;
  ASSERT_FALSE(reg.KeyExists(kSettingsKey));
  EXPECT_EQ(ui::GetText(form.EditBase()), "Unknown");
  EXPECT_TRUE(errorBoxes_.empty());
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_TRUE(Exists("1_of_1_-_Unknown.txt"));
  form_.reset();
  EXPECT_EQ(errorBoxes_, (Strings{"Failed to set data for 'MainFormXY'"}));
  EXPECT_TRUE(Exists("1_of_1_-_Unknown.txt"));
}

}  // namespace
}  // namespace sequora::test
