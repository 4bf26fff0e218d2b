// The system menu component on forms of the tests' own: its entries in both window menus, the
// dispatch of a chosen entry, the switches of both menu layouts, and the one-instance rule.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MenuText.h"
#include "WindowTestKit.h"
#include "wincomponents/kcCtrls.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// A sizeable form with minimize and maximize boxes that notes every system command its own
// window procedure sees, in the order of the shared log.
class TLoggingForm : public ui::TForm {
 public:
  TLoggingForm(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {
    TCreateParams params;
    params.ClassName = L"SequoraSystemMenuTestForm";
    params.Style = WS_OVERLAPPEDWINDOW;
    params.Place = RECT{0, 0, 300, 200};
    CreateHandle(params);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SYSCOMMAND) log_.push_back(name_ + " window " + std::to_string(wParam));
    return TForm::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// A hidden window with the menu the application window has: Restore, Minimize, separator,
// Close. In the old layout: Restore, Move, Minimize, separator, Close, separator, Switch To.
class TAppLikeWindow : public ui::TWindow {
 public:
  TAppLikeWindow(std::vector<std::string>& log, TkcMenuLayout layout) : log_(log) {
    TCreateParams params;
    params.ClassName = L"SequoraSystemMenuTestApp";
    params.Style = WS_POPUP | WS_SYSMENU;
    params.ExStyle = WS_EX_TOOLWINDOW;
    CreateHandle(params);
    HMENU menu = GetSystemMenu(Handle(), FALSE);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    if (layout == TkcMenuLayout::NewStyle) {
      DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
    } else {
      InsertMenuW(menu, 5, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      InsertMenuW(menu, 6, MF_BYPOSITION | MF_STRING, SC_TASKLIST, L"&Switch To...");
    }
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SYSCOMMAND) log_.push_back("app window " + std::to_string(wParam));
    return DefaultMessage(msg, wParam, lParam);
  }

 private:
  std::vector<std::string>& log_;
};

// The form window's menu of the old layout ends with a separator and Switch To.
void MakeOldFormMenu(HWND form) {
  HMENU menu = GetSystemMenu(form, FALSE);
  InsertMenuW(menu, 7, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  InsertMenuW(menu, 8, MF_BYPOSITION | MF_STRING, SC_TASKLIST, L"&Switch To...");
}

const Strings kFormStandard = {"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Close"};
const Strings kAppStandard = {"Restore", "Minimize", "-", "Close"};

Strings Concat(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SystemMenuTest : public MainWindowTest {
 protected:
  void Make(TkcMenuLayout layout = TkcMenuLayout::NewStyle) {
    testForm_ = std::make_unique<TLoggingForm>(log_, "form");
    appWindow_ = std::make_unique<TAppLikeWindow>(log_, layout);
    if (layout == TkcMenuLayout::OldStyle) MakeOldFormMenu(testForm_->Handle());
    menu_ = std::make_unique<TkcSystemMenu>(testForm_->Handle(), appWindow_->Handle(), layout);
  }
  void TearDown() override {
    menu_.reset();
    testForm_.reset();
    appWindow_.reset();
    MainWindowTest::TearDown();
  }
  Strings FormMenu() const { return MenuEntries(GetSystemMenu(testForm_->Handle(), FALSE)); }
  Strings AppMenu() const { return MenuEntries(GetSystemMenu(appWindow_->Handle(), FALSE)); }
  void Choose(HWND window, UINT command) { SendMessageW(window, WM_SYSCOMMAND, command, 0); }

  std::vector<std::string> log_;
  std::unique_ptr<TLoggingForm> testForm_;
  std::unique_ptr<TAppLikeWindow> appWindow_;
  std::unique_ptr<TkcSystemMenu> menu_;
};

TEST_F(SystemMenuTest, EntriesGoToTheEndOfBothMenus) {
  Make();
  menu_->Items.Add("-");
  menu_->Items.Add("&About...");
  menu_->Items.Add("&Save").ShortCut = kScCtrl | 'S';
  menu_->Items.Add("--");
  menu_->Items.Add(" -");
  const std::string longCaption(60, 'x');  // longer than the 50 characters a text once had
  menu_->Items.Add(longCaption);
  EXPECT_EQ(FormMenu(), kFormStandard) << "nothing changes before the component is loaded";
  menu_->Loaded();
  // The form's entries end in a tab and the shortcut's text; the application window's entries
  // carry the caption alone.
  EXPECT_EQ(FormMenu(), Concat(kFormStandard, {"-", "&About...\t", "&Save\tCtrl+S", "--\t", " -\t",
                                               longCaption + "\t"}));
  EXPECT_EQ(AppMenu(), Concat(kAppStandard, {"-", "&About...", "&Save", "--", " -", longCaption}));
  EXPECT_FALSE(menu_->AutoPopup);

  // Loading happens once.
  const Strings form = FormMenu(), app = AppMenu();
  menu_->Loaded();
  EXPECT_EQ(FormMenu(), form);
  EXPECT_EQ(AppMenu(), app);
}

// Choosing an entry in either menu runs the item's click once, and then the window's own
// procedure sees the command; the form is still found as the object of its window.
TEST_F(SystemMenuTest, ChoosingAnEntryRunsItsClickThenTheWindow) {
  Make();
  TkcMenuItem& about = menu_->Items.Add("&About...", [&] { log_.push_back("click"); });
  menu_->Loaded();
  const std::string command = std::to_string(about.Command());

  Choose(testForm_->Handle(), about.Command());
  EXPECT_EQ(log_, (Strings{"click", "form window " + command}));
  log_.clear();
  Choose(appWindow_->Handle(), about.Command());
  EXPECT_EQ(log_, (Strings{"click", "app window " + command}));

  EXPECT_EQ(ui::TWindow::FromHandle(testForm_->Handle()), testForm_.get());
  EXPECT_EQ(ui::TForm::OfWindow(testForm_->Handle()), testForm_.get());

  // The system's own commands and identifiers of no item pass through untouched.
  log_.clear();
  Choose(testForm_->Handle(), about.Command() + 16);
  Choose(testForm_->Handle(), SC_RESTORE);
  EXPECT_EQ(log_, (Strings{"form window " + std::to_string(about.Command() + 16),
                           "form window " + std::to_string(SC_RESTORE)}));
}

// The system keeps the low four bits of a system command for itself: they take no part in
// finding the item, which is why identifiers are multiples of 16 below the system's commands.
TEST_F(SystemMenuTest, CommandIdentifiersLeaveTheSystemsBitsFree) {
  Make();
  int clicks = 0;
  TkcMenuItem& item = menu_->Items.Add("&Item", [&] { ++clicks; });
  menu_->Loaded();
  EXPECT_EQ(item.Command() % 16, 0u);
  EXPECT_LT(item.Command(), 0xF000u);
  Choose(testForm_->Handle(), item.Command() | 0x3);
  EXPECT_EQ(clicks, 1);
  Choose(testForm_->Handle(), item.Command() | 0x10000);
  EXPECT_EQ(clicks, 1);

  // The lowest free identifier is taken, and given back when the item goes.
  std::vector<UINT> commands;
  {
    TkcMenuItem a("a"), b("b");
    EXPECT_NE(a.Command(), b.Command());
    commands = {a.Command(), b.Command()};
  }
  TkcMenuItem again("again");
  EXPECT_EQ(again.Command(), std::min(commands[0], commands[1]));
}

TEST_F(SystemMenuTest, DisabledItemIsGrayedAndRunsNothing) {
  Make();
  int clicks = 0;
  TkcMenuItem& item = menu_->Items.Add("&Disabled", [&] { ++clicks; });
  item.Enabled = false;
  menu_->Loaded();
  EXPECT_EQ(FormMenu().back(), "&Disabled\t (grayed)");
  EXPECT_EQ(AppMenu().back(), "&Disabled (grayed)");
  Choose(testForm_->Handle(), item.Command());
  Choose(appWindow_->Handle(), item.Command());
  EXPECT_EQ(clicks, 0);
  // The windows still see the command.
  EXPECT_EQ(log_.size(), 2u);
}

// A checked item shows its mark; a popup's own mark and disabled state show nowhere, its
// sub-items carry theirs; deeper levels become nested submenus, and a sub-item's choice runs
// that sub-item's click.
TEST_F(SystemMenuTest, CheckMarksAndCascadingEntries) {
  Make();
  menu_->Items.Add("&Checked").Checked = true;
  TkcMenuItem& view = menu_->Items.Add("&View");
  view.Checked = true;
  view.Enabled = false;
  view.Add("&Small").Checked = true;
  TkcMenuItem& more = view.Add("&More");
  Strings clicked;
  TkcMenuItem& deep = more.Add("&Deep", [&] { clicked.push_back("deep"); });
  deep.ShortCut = VK_F2;
  TkcMenuItem& off = more.Add("&Off", [&] { clicked.push_back("off"); });
  off.Enabled = false;
  menu_->Loaded();

  EXPECT_EQ(
      FormMenu(),
      Concat(kFormStandard, {"[x] &Checked\t",
                             "&View\t > {[x] &Small\t, &More\t > {&Deep\tF2, &Off\t (grayed)}}"}));
  EXPECT_EQ(AppMenu(),
            Concat(kAppStandard,
                   {"[x] &Checked", "&View > {[x] &Small, &More > {&Deep, &Off (grayed)}}"}));
  Choose(testForm_->Handle(), deep.Command());
  Choose(appWindow_->Handle(), deep.Command());
  Choose(testForm_->Handle(), off.Command());
  EXPECT_EQ(clicked, (Strings{"deep", "deep"}));
}

// Items changed after loading keep their old look in the menus.
TEST_F(SystemMenuTest, LaterChangesOfItemsDoNotReachTheMenus) {
  Make();
  TkcMenuItem& item = menu_->Items.Add("&Before");
  menu_->Loaded();
  item.Caption = "&After";
  item.Enabled = false;
  item.Checked = true;
  menu_->Items.Add("&New");
  EXPECT_EQ(FormMenu().back(), "&Before\t");
  EXPECT_EQ(AppMenu().back(), "&Before");
}

struct TSwitchCase {
  const char* Name;
  TkcMenuLayout Layout;
  std::vector<bool TkcSystemMenu::*> Off;
  Strings Form;  // the standard entries left
  Strings App;
};

class SystemMenuSwitchTest : public SystemMenuTest,
                             public ::testing::WithParamInterface<TSwitchCase> {};

// The switches take standard entries out by position, highest first, in the layout of each
// menu; the component's own entries stand behind them and stay.
TEST_P(SystemMenuSwitchTest, RemovesTheStandardEntriesSwitchedOff) {
  const TSwitchCase& c = GetParam();
  Make(c.Layout);
  for (auto flag : c.Off) (*menu_).*flag = false;
  menu_->Items.Add("-");
  menu_->Items.Add("&About...");
  menu_->Loaded();
  EXPECT_EQ(FormMenu(), Concat(c.Form, {"-", "&About...\t"}));
  EXPECT_EQ(AppMenu(), Concat(c.App, {"-", "&About..."}));
}

const std::vector<bool TkcSystemMenu::*> kAllSwitches = {
    &TkcSystemMenu::Sys_Restore,  &TkcSystemMenu::Sys_Move,     &TkcSystemMenu::Sys_Size,
    &TkcSystemMenu::Sys_Minimize, &TkcSystemMenu::Sys_Maximize, &TkcSystemMenu::Sys_Close,
    &TkcSystemMenu::Sys_SwitchTo};
const Strings kOldForm = {"Restore", "Move",  "Size", "Minimize", "Maximize",
                          "-",       "Close", "-",    "Switch To"};
const Strings kOldApp = {"Restore", "Move", "Minimize", "-", "Close", "-", "Switch To"};

INSTANTIATE_TEST_SUITE_P(
    Layouts, SystemMenuSwitchTest,
    ::testing::Values(
        TSwitchCase{"AllOn", TkcMenuLayout::NewStyle, {}, kFormStandard, kAppStandard},
        TSwitchCase{"CloseOff",
                    TkcMenuLayout::NewStyle,
                    {&TkcSystemMenu::Sys_Close},
                    {"Restore", "Move", "Size", "Minimize", "Maximize"},
                    {"Restore", "Minimize"}},
        TSwitchCase{"SwitchToOffRemovesNothing",
                    TkcMenuLayout::NewStyle,
                    {&TkcSystemMenu::Sys_SwitchTo},
                    kFormStandard,
                    kAppStandard},
        TSwitchCase{"MoveAndMaximizeOff",
                    TkcMenuLayout::NewStyle,
                    {&TkcSystemMenu::Sys_Move, &TkcSystemMenu::Sys_Maximize},
                    {"Restore", "Size", "Minimize", "-", "Close"},
                    kAppStandard},
        TSwitchCase{"AllOff", TkcMenuLayout::NewStyle, kAllSwitches, {}, {}},
        TSwitchCase{"OldAllOn", TkcMenuLayout::OldStyle, {}, kOldForm, kOldApp},
        TSwitchCase{"OldCloseOff",
                    TkcMenuLayout::OldStyle,
                    {&TkcSystemMenu::Sys_Close},
                    {"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Switch To"},
                    {"Restore", "Move", "Minimize", "-", "Switch To"}},
        TSwitchCase{"OldSwitchToAndMinimizeOff",
                    TkcMenuLayout::OldStyle,
                    {&TkcSystemMenu::Sys_SwitchTo, &TkcSystemMenu::Sys_Minimize},
                    {"Restore", "Move", "Size", "Maximize", "-", "Close"},
                    {"Restore", "Move", "-", "Close"}},
        TSwitchCase{"OldAllOff", TkcMenuLayout::OldStyle, kAllSwitches, {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// One instance at a time, owned by a form. A refused instance leaves the count, and the windows
// it never hooked, as they were.
TEST_F(SystemMenuTest, OneInstanceOwnedByAForm) {
  EXPECT_EQ(TkcSystemMenu::InstanceCount(), 0);
  std::vector<std::string> log;
  TLoggingForm other(log, "other");
  TAppLikeWindow app(log, TkcMenuLayout::NewStyle);
  ui::TButton control;
  control.Create(other.Handle(), 1, L"control", nullptr);

  struct TOwnerCase {
    const char* What;
    HWND Owner;
  };
  for (const TOwnerCase& c :
       {TOwnerCase{"no owner", nullptr}, TOwnerCase{"a control", control.Handle()}}) {
    SCOPED_TRACE(c.What);
    try {
      TkcSystemMenu refused(c.Owner, app.Handle());
      ADD_FAILURE() << "accepted";
    } catch (const TNonFormOwnerError& error) {
      EXPECT_STREQ(error.what(), "A Form must be the owner");
    }
    EXPECT_EQ(TkcSystemMenu::InstanceCount(), 0);
  }

  Make();
  int clicks = 0;
  TkcMenuItem& item = menu_->Items.Add("&Item", [&] { ++clicks; });
  menu_->Loaded();
  EXPECT_EQ(TkcSystemMenu::InstanceCount(), 1);
  for (HWND owner : {testForm_->Handle(), other.Handle()}) {
    try {
      TkcSystemMenu second(owner, appWindow_->Handle());
      ADD_FAILURE() << "a second instance was made";
    } catch (const TDuplicateComponentError& error) {
      EXPECT_STREQ(error.what(), "Only one SystemMenu per Form");
    }
    EXPECT_EQ(TkcSystemMenu::InstanceCount(), 1);
  }
  // The first instance still dispatches, once.
  Choose(testForm_->Handle(), item.Command());
  Choose(appWindow_->Handle(), item.Command());
  EXPECT_EQ(clicks, 2);

  // Once it is gone a new one may come, on another form.
  menu_.reset();
  EXPECT_EQ(TkcSystemMenu::InstanceCount(), 0);
  {
    TkcSystemMenu next(other.Handle(), app.Handle());
    EXPECT_EQ(TkcSystemMenu::InstanceCount(), 1);
  }
  EXPECT_EQ(TkcSystemMenu::InstanceCount(), 0);
}

// Going, the component puts the window procedures back and takes its entries out of the menus
// of windows that are still there; a form window that went first is no trouble.
TEST_F(SystemMenuTest, DestructionPutsTheWindowsBack) {
  Make();
  int clicks = 0;
  TkcMenuItem& item = menu_->Items.Add("&Item", [&] { ++clicks; });
  TkcMenuItem& sub = menu_->Items.Add("&Sub");
  sub.Add("&Inner");
  const UINT command = item.Command();
  menu_->Loaded();
  menu_.reset();
  EXPECT_EQ(FormMenu(), kFormStandard);
  EXPECT_EQ(AppMenu(), kAppStandard);
  Choose(testForm_->Handle(), command);
  Choose(appWindow_->Handle(), command);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log_.size(), 2u);

  // The form's window first, then the component.
  Make();
  menu_->Items.Add("&Item", [&] { ++clicks; });
  menu_->Loaded();
  testForm_.reset();
  menu_.reset();
  EXPECT_EQ(AppMenu(), kAppStandard);
  EXPECT_EQ(TkcSystemMenu::InstanceCount(), 0);
}

// An exception from a click goes to the application's error box; the window still sees the
// command.
TEST_F(SystemMenuTest, ClickErrorsGoToTheErrorBox) {
  Make();
  TkcMenuItem& item =
      menu_->Items.Add("&Fails", [] { throw std::runtime_error("Disk not ready"); });
  menu_->Loaded();
  Choose(testForm_->Handle(), item.Command());
  EXPECT_EQ(errorBoxes_, (Strings{"Disk not ready."}));
  EXPECT_EQ(log_, (Strings{"form window " + std::to_string(item.Command())}));
}

TEST(ShortCutToText, NamesTheModifiersAndTheKey) {
  struct Case {
    TShortCut shortCut;
    const char* text;
  } cases[] = {
      {0, ""},
      {'S' | kScCtrl, "Ctrl+S"},
      {VK_DELETE | kScShift, "Shift+Del"},
      {VK_INSERT, "Ins"},
      {VK_F2, "F2"},
      {VK_F12 | kScCtrl | kScAlt, "Ctrl+Alt+F12"},
      {'7' | kScShift | kScCtrl | kScAlt, "Shift+Ctrl+Alt+7"},
      {VK_RETURN, "Enter"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
}

}  // namespace
}  // namespace sequora::test
