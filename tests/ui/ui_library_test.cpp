// The window library on its own: the error box text, the exception boundary of window
// procedures, the open dialog's selection buffer and the spin edit's reading of its text.
#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include "ui/Application.h"
#include "ui/OpenDialog.h"
#include "ui/SpinEdit.h"
#include "ui/Window.h"

namespace sequora::test {
namespace {

TEST(ErrorBoxText, AppendsAPeriodAfterCharactersSortingAfterIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"Invalid argument to date encode", "Invalid argument to date encode."},
      {"Done.", "Done."},
      {"Really?", "Really?."},  // '?' sorts after '.'
      {"Stop!", "Stop!"},       // '!' sorts before '.'
      {"path C:\\", "path C:\\."},
      {"size 10", "size 10."},  // digits sort after '.'
      {"", ""},
      {"Ende \xC3\xBC", "Ende \xC3\xBC."},  // UTF-8 bytes compare as unsigned
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ErrorBoxText(c.message), c.shown) << c.message;
}

// A window whose handler fails: the failure reaches the error box and the program goes on.
class TFailingWindow : public ui::TWindow {
 public:
  void Create() {
    TCreateParams params;
    params.ClassName = L"SequoraFailingTestWindow";
    params.Style = WS_OVERLAPPED;
    params.Place = RECT{0, 0, 100, 100};
    CreateHandle(params);
  }
  int handled = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_APP) {
      ++handled;
      throw std::runtime_error("Disk not ready");
    }
    if (msg == WM_APP + 1) return 42;
    return DefaultMessage(msg, wParam, lParam);
  }
};

// A plain window to put controls on.
class TParentWindow : public ui::TWindow {
 public:
  TParentWindow() {
    TCreateParams params;
    params.ClassName = L"SequoraControlParentTestWindow";
    params.Style = WS_OVERLAPPEDWINDOW;
    params.Place = RECT{0, 0, 600, 200};
    CreateHandle(params);
  }
};

RECT PlaceInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The spin buttons scale with the dpi like the field they sit in: 16 pixels wide at 96 dpi, 24 at
// 144, 32 at 192, inside the right end of the field's place.
TEST_F(MainWindowTest, SpinButtonsScaleWithTheDpi) {
  TParentWindow parent;
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    ui::TSpinEdit spin(0, 10);
    spin.Create(parent.Handle(), 1, nullptr, "0");
    const ui::TScaler scale{dpi};
    const RECT place = ui::Place(scale(61), scale(16), scale(140), scale(22));
    spin.Place(place, scale);
    const RECT field = PlaceInParent(spin.Handle());
    const RECT arrows = PlaceInParent(GetWindow(spin.Handle(), GW_HWNDNEXT));
    EXPECT_EQ(arrows.right - arrows.left, scale(16));
    EXPECT_EQ(field.left, place.left);
    EXPECT_LE(field.right, arrows.left + 2);  // the arrows may share the field's border
    EXPECT_LE(arrows.right, place.right);
    EXPECT_GE(arrows.right, place.right - 2);
  }
}

TEST_F(MainWindowTest, ExceptionsInHandlersGoToTheErrorBox) {
  std::string caption;
  ui::Application().ErrorBoxHook = [&](const std::string& title, const std::string& text) {
    caption = title;
    errorBoxes_.push_back(text);
  };
  TFailingWindow window;
  window.Create();
  EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, 0), 0);
  EXPECT_EQ(window.handled, 1);
  EXPECT_EQ(errorBoxes_, (std::vector<std::string>{"Disk not ready."}));
  EXPECT_EQ(caption, "Sequora");
  EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 1, 0, 0), 42);
}

// A form whose buttons fail: Enter runs their clicks from the message loop, not from a window
// procedure, and the failure still reaches the error box.
class TFailingForm : public ui::TForm {
 public:
  void Create() {
    TCreateParams params;
    params.ClassName = L"SequoraFailingTestForm";
    params.Style = WS_OVERLAPPED | WS_VISIBLE;
    params.ExStyle = WS_EX_CONTROLPARENT;
    params.Place = RECT{0, 0, 200, 100};
    CreateHandle(params);
    ok.Create(Handle(), IDOK, L"OK", nullptr);
    ok.OnClick = [] { throw std::runtime_error("Disk not ready"); };
    SetDefaultButton(&ok);
  }
  ui::TButton ok;
};

TEST_F(MainWindowTest, ErrorsOfEnterGoToTheErrorBox) {
  TFailingForm form;
  form.Create();
  for (HWND focus : {form.ok.Handle(), form.Handle()}) {
    errorBoxes_.clear();
    SetFocus(focus);
    bool quit = false;
    PressKey(GetFocus(), VK_RETURN, &quit);
    EXPECT_FALSE(quit);
    EXPECT_EQ(errorBoxes_, (std::vector<std::string>{"Disk not ready."}));
  }
}

TEST(OpenDialogPaths, JoinsTheFolderToEachSelectedName) {
  struct Case {
    std::wstring buffer;  // NUL-separated as the dialog fills it, ending with an empty string
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {std::wstring(L"C:\\photos\\a.jpg\0\0", 17), {"C:\\photos\\a.jpg"}},
      {std::wstring(L"C:\\photos\0b.jpg\0a.jpg\0\0", 23),
       {"C:\\photos\\b.jpg", "C:\\photos\\a.jpg"}},
      {std::wstring(L"C:\\\0x.txt\0y.txt\0\0", 17), {"C:\\x.txt", "C:\\y.txt"}},
      {std::wstring(L"\0\0", 2), {}},
      {std::wstring(L"D:\\\xFC\0\xE9t\xE9.txt\0\0", 13), {"D:\\\xC3\xBC\\\xC3\xA9t\xC3\xA9.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::OpenDialogPaths(c.buffer.data(), c.buffer.size()), c.paths);
  }
}

TEST(SpinText, ReadsSignedWholeNumbersOnly) {
  struct Case {
    const wchar_t* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {L"0", 0},
      {L"25", 25},
      {L"-5", -5},
      {L"+4", 4},
      {L"-", {}},
      {L"", {}},
      {L"1.5", {}},
      {L"12a", {}},
      {L" 3", {}},
      {L"99999999999", 99999999999LL},
      {L"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    auto value = ui::SpinTextValue(c.text);
    if (std::wstring_view(c.text) == L"99999999999999999999999") {
      ASSERT_TRUE(value.has_value());  // saturates: still a number beyond every bound
      EXPECT_GT(*value, 2147483647LL);
      continue;
    }
    EXPECT_EQ(value, c.value) << "text length " << wcslen(c.text);
  }
}

TEST(SpinText, AcceptsDigitsSignsTheDecimalSeparatorAndControlKeys) {
  struct Case {
    wchar_t ch;
    const wchar_t* separator;
    bool accepted;
  };
  const Case cases[] = {{L'7', L".", true},   {L'+', L".", true},  {L'-', L".", true},
                        {L'.', L".", true},   {L',', L".", false}, {L',', L",", true},
                        {L'.', L",", false},  {L'\b', L".", true}, {L'\x16', L".", true},
                        {L'\r', L".", false}, {L'e', L".", false}, {L' ', L".", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ui::SpinAcceptsChar(c.ch, c.separator), c.accepted) << static_cast<int>(c.ch);
  }
}

}  // namespace
}  // namespace sequora::test
