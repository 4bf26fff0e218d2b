// The main window's system menu entries, the About box they open, and the window library's
// modal showing and placing of a form.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "MenuText.h"
#include "ModalSteps.h"
#include "WindowTestKit.h"
#include "base/Utf16.h"
#include "base/Version.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

RECT PlaceIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Both window menus have a separator and About after their standard entries, then the undo's
// entry: the main window's (which is the taskbar button's) and the application window's; when
// the window goes, the application window's menu is as it was.
TEST_F(MainWindowTest, WindowMenusEndWithAbout) {
  TMainForm& form = Open();
  HMENU formMenu = GetSystemMenu(form.Handle(), FALSE);
  HMENU appMenu = GetSystemMenu(ui::Application().Handle(), FALSE);
  const std::string undo = "&Undo Last Renaming...";
  EXPECT_EQ(MenuEntries(formMenu),
            (Strings{"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Close", "-",
                     "&About...\t", "-", undo + "\tCtrl+Z (grayed)"}));
  EXPECT_EQ(MenuEntries(appMenu), (Strings{"Restore", "Minimize", "-", "Close", "-", "&About...",
                                           "-", undo + " (grayed)"}));
  wchar_t text[64] = {};
  GetMenuStringW(formMenu, static_cast<UINT>(GetMenuItemCount(formMenu) - 3), text, 64,
                 MF_BYPOSITION);
  EXPECT_STREQ(text, L"&About...\t");
  GetMenuStringW(appMenu, static_cast<UINT>(GetMenuItemCount(appMenu) - 3), text, 64,
                 MF_BYPOSITION);
  EXPECT_STREQ(text, L"&About...");
  EXPECT_EQ(GetMenuItemID(formMenu, GetMenuItemCount(formMenu) - 3), form.About1().Command());

  aboutBox_.reset();
  form_.reset();
  EXPECT_EQ(MenuEntries(appMenu), (Strings{"Restore", "Minimize", "-", "Close"}));
}

// About from the window menu shows the box modally: the main window takes no input, Esc does
// nothing, Enter presses OK and closes it.
TEST_F(MainWindowTest, AboutShowsTheBoxModally) {
  TMainForm& form = Open();
  TAboutBox& box = *aboutBox_;
  EXPECT_FALSE(IsWindowVisible(box.Handle()));
  int shown = 0;
  TModalSteps steps;
  steps
      .Then([&] {
        ++shown;
        EXPECT_TRUE(IsWindowVisible(box.Handle()));
        EXPECT_FALSE(IsWindowEnabled(form.Handle()));
        EXPECT_EQ(GetFocus(), box.BitBtn1());
        EXPECT_THROW(box.ShowModal(), std::runtime_error);
        PressKey(GetFocus(), VK_ESCAPE);
        EXPECT_TRUE(IsWindowVisible(box.Handle()));
        EXPECT_EQ(box.ModalResult(), ui::kMrNone);
      })
      .Then([&] { PressKey(GetFocus(), VK_RETURN); });
  steps.Start(box);
  SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(box.ModalResult(), ui::kMrOk);
  EXPECT_FALSE(IsWindowVisible(box.Handle()));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_TRUE(errorBoxes_.empty());
}

// About asked for again while the box shows (from either window menu) brings the open box
// forward: no error, and the main window takes no input until the box closes.
TEST_F(MainWindowTest, AboutWhileTheBoxShowsBringsItForward) {
  TMainForm& form = Open();
  TAboutBox& box = *aboutBox_;
  TModalSteps steps;
  steps
      .Then([&] {
        SendMessageW(ui::Application().Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
        SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
      })
      .Then([&] {
        EXPECT_TRUE(box.Modal());
        EXPECT_TRUE(IsWindowVisible(box.Handle()));
        EXPECT_EQ(GetActiveWindow(), box.Handle());
        EXPECT_FALSE(IsWindowEnabled(form.Handle()));
        PressKey(GetFocus(), VK_RETURN);
      });
  steps.Start(box);
  SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
  EXPECT_EQ(box.ModalResult(), ui::kMrOk);
  EXPECT_FALSE(IsWindowVisible(box.Handle()));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(errorBoxes_.empty());
}

// The first showing is centred on the screen; the close box closes it as Cancel; the next
// showing, from the application window's menu, finds the same box where the user left it.
TEST_F(MainWindowTest, AboutBoxOpensCentredThenWhereItWasClosed) {
  TMainForm& form = Open();
  TAboutBox& box = *aboutBox_;
  const HWND boxWindow = box.Handle();
  TModalSteps first;
  first.Then([&] {
    RECT r{};
    GetWindowRect(boxWindow, &r);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT centre = ui::CentreIn(screen, SIZE{r.right - r.left, r.bottom - r.top});
    EXPECT_EQ(r.left, centre.x);
    EXPECT_EQ(r.top, centre.y);
    SetWindowPos(boxWindow, nullptr, 17, 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // moved
    SendMessageW(boxWindow, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box, or Alt+F4
  });
  first.Start(box);
  SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
  EXPECT_EQ(box.ModalResult(), ui::kMrCancel);
  EXPECT_FALSE(IsWindowVisible(boxWindow));

  TModalSteps second;
  second.Then([&] {
    RECT r{};
    GetWindowRect(boxWindow, &r);
    EXPECT_EQ(r.left, 17);
    EXPECT_EQ(r.top, 23);
    SendMessageW(box.BitBtn1(), BM_CLICK, 0, 0);
  });
  second.Start(box);
  SendMessageW(ui::Application().Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
  EXPECT_EQ(box.Handle(), boxWindow);
  EXPECT_EQ(box.ModalResult(), ui::kMrOk);
  EXPECT_TRUE(errorBoxes_.empty());
}

// The program ending while the box is shown ends the box too, and the end still reaches the
// program's own loop.
TEST_F(MainWindowTest, QuitWhileTheBoxIsShownEndsBoth) {
  TMainForm& form = Open();
  TAboutBox& box = *aboutBox_;
  TModalSteps steps;
  // A quit posted as a message, handled in turn like the ones before it.
  steps.Then([] { PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0); });
  steps.Start(box);
  SendMessageW(form.Handle(), WM_SYSCOMMAND, form.About1().Command(), 0);
  EXPECT_EQ(box.ModalResult(), ui::kMrNone);
  EXPECT_FALSE(IsWindowVisible(box.Handle()));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  bool quit = false;
  PumpPending(&quit);
  EXPECT_TRUE(quit);
}

// What the box shows, where, and its frame: a fixed dialog of the design's client size, owned
// by the main window, with only Move and Close in its menu.
TEST_F(MainWindowTest, AboutBoxShowsNameVersionAndNotice) {
  TMainForm& form = Open();
  TAboutBox& box = *aboutBox_;
  EXPECT_EQ(AboutBox, &box);
  const ui::TScaler s{ui::DpiOf(box.Handle())};
  EXPECT_EQ(ui::GetText(box.Handle()), "About");
  EXPECT_EQ(ui::GetText(box.ProductName()), "Sequora");
  EXPECT_EQ(ui::GetText(box.Version()), "Version 1.0 (Beta)");
  EXPECT_EQ(ui::GetText(box.Version()), std::string("Version ") + kVersionText);
  EXPECT_EQ(ui::GetText(box.Copyright()), kCopyrightNotice);
  EXPECT_EQ(ui::GetText(box.BitBtn1()), "OK");

  RECT client{};
  GetClientRect(box.Handle(), &client);
  EXPECT_EQ(client.right, s(298));
  EXPECT_EQ(client.bottom, s(157));
  const LONG_PTR style = GetWindowLongPtrW(box.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(GetWindow(box.Handle(), GW_OWNER), form.Handle());
  EXPECT_EQ(MenuEntries(GetSystemMenu(box.Handle(), FALSE)), (Strings{"Move", "Close"}));

  struct TPlaceCase {
    HWND Parent, Control;
    RECT Design;
  };
  for (const TPlaceCase& c :
       {TPlaceCase{box.Handle(), box.Panel1(), ui::Place(8, 8, 281, 105)},
        TPlaceCase{box.Panel1(), box.ProgramIcon(), ui::Place(8, 8, 65, 57)},
        TPlaceCase{box.Handle(), box.BitBtn1(), ui::Place(100, 124, 100, 29)}}) {
    const RECT r = PlaceIn(c.Parent, c.Control);
    EXPECT_EQ(r.left, s(c.Design.left));
    EXPECT_EQ(r.top, s(c.Design.top));
    EXPECT_EQ(r.right - r.left, s(c.Design.right - c.Design.left));
    EXPECT_EQ(r.bottom - r.top, s(c.Design.bottom - c.Design.top));
  }
  // The labels start at their design places and are as wide as their texts.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(box.Version(), WM_GETFONT, 0, 0));
  struct TLabelCase {
    HWND Label;
    POINT Design;
  };
  for (const TLabelCase& c :
       {TLabelCase{box.ProductName(), {88, 16}}, TLabelCase{box.Version(), {88, 40}},
        TLabelCase{box.Copyright(), {8, 80}}}) {
    const RECT r = PlaceIn(box.Panel1(), c.Label);
    EXPECT_EQ(r.left, s(c.Design.x));
    EXPECT_EQ(r.top, s(c.Design.y));
    EXPECT_GE(r.right - r.left, ui::TextWidth(font, Widen(ui::GetText(c.Label))));
    EXPECT_LE(r.right, PlaceIn(box.Handle(), box.Panel1()).right - s(8));
  }
}

// The program's picture: the main window's title bar icon and the About box's picture, which
// shows the icon's blue number badges stretched over its frame.
TEST_F(MainWindowTest, TheProgramIconShows) {
  TMainForm& form = Open();
  EXPECT_NE(SendMessageW(form.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(SendMessageW(form.Handle(), WM_GETICON, ICON_BIG, 0), 0);

  HWND picture = aboutBox_->ProgramIcon();
  RECT frame{};
  GetClientRect(picture, &frame);
  const TWindowDcHandle screen = GetWindowDc(picture);
  const TMemoryDcHandle dc(CreateCompatibleDC(screen.Get().Dc));
  const TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get().Dc, frame.right, frame.bottom));
  const TSelection selected = SelectInto(dc.Get(), bitmap.Get());
  SendMessageW(picture, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
  int badge = 0, face = 0;
  for (int y = 0; y < frame.bottom; ++y) {
    for (int x = 0; x < frame.right; ++x) {
      const COLORREF c = GetPixel(dc.Get(), x, y);
      badge += c == RGB(0x1F, 0x66, 0xD1);
      face += c == GetSysColor(COLOR_BTNFACE);
    }
  }
  EXPECT_GT(badge, frame.right * frame.bottom / 40);
  EXPECT_GT(face, 0);  // the clear corners show the face
}

TEST(CentreIn, CentresAndNeverGoesAboveOrLeftOfTheArea) {
  struct Case {
    RECT area;
    SIZE size;
    POINT expected;
  } cases[] = {
      {{0, 0, 1280, 800}, {300, 200}, {490, 300}},
      {{0, 0, 1280, 800}, {301, 201}, {489, 299}},  // halves are truncated
      {{0, 0, 200, 100}, {300, 200}, {0, 0}},       // a screen smaller than the box
      {{1280, 100, 2560, 1124}, {300, 200}, {1770, 512}},
      {{-1280, 0, 0, 1024}, {1500, 1100}, {-1280, 0}},  // a monitor left of the main one
  };
  for (const Case& c : cases) {
    const POINT at = ui::CentreIn(c.area, c.size);
    EXPECT_EQ(at.x, c.expected.x) << c.area.left << " " << c.size.cx;
    EXPECT_EQ(at.y, c.expected.y) << c.area.top << " " << c.size.cy;
  }
}

}  // namespace
}  // namespace sequora::test
