// The main window as a whole: start-up, adding rows, renaming, closing, drops, menus, the list.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "WindowTestKit.h"
#include "core/list/Status.h"
#include "base/Utf16.h"
#include "ui/Controls.h"
#include "ui/DropTarget.h"
#include "ui/Menu.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// The fixture stores the design values before it opens the window (a first start, with nothing
// stored, is a settings test).
TEST_F(MainWindowTest, StartShowsEmptyListAndTheStoredDesignValues) {
  // Open without paths gives a window with no rows. The expected texts are the values the fixture
  // stored, so this checks the way from the settings to the fields.
  TMainForm& form = Open();
  EXPECT_EQ(ui::GetText(form.Handle()), "Sequora");
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_EQ(PanelText(form.StatusBar(), 0), "no objects entered");
  EXPECT_EQ(PanelText(form.StatusBar(), 1), "");
  // OK stays disabled while there is nothing to rename; the tests with files find it enabled.
  EXPECT_FALSE(IsWindowEnabled(form.OkBtn()));
  EXPECT_EQ(ui::GetText(form.EditStart()), "0");
  EXPECT_EQ(ui::GetText(form.EditOf()), "0");
  EXPECT_EQ(ui::GetText(form.EditZero()), "1");
  EXPECT_EQ(ui::GetText(form.EditBase()), "EditBase");
  EXPECT_EQ(ui::GetText(form.EditOfT()), "");
  EXPECT_EQ(ui::GetText(form.EditSeperator()), "");
  EXPECT_EQ(Button_GetCheck(form.CbCase()), BST_UNCHECKED);
  EXPECT_EQ(Button_GetCheck(form.cbSpaces()), BST_CHECKED);
  // The core composes from what the fields show, not from its own defaults.
  const TNamingOptions& options = form.FileList().Options;
  // The options hold the numbers as the text typed in the fields, so they are compared as strings.
  EXPECT_EQ(options.StartAt, "0");
  EXPECT_EQ(options.ZeroPad, "1");
  EXPECT_EQ(options.BaseName, "EditBase");
  EXPECT_EQ(options.OfText, "");
  EXPECT_EQ(options.Separator, "");
  EXPECT_FALSE(options.LowerCaseExt);
  // The spaces box has three states, so its option is an enum where the case box needs just a
  // bool.
  EXPECT_EQ(options.Spaces, TSpacesState::Checked);
  EXPECT_TRUE(errorBoxes_.empty());

  // The main window is the one on the taskbar; the application's own window stays hidden.
  EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), nullptr);
  // A visible window without an owner gets its own taskbar button. The application window exists
  // beside it but must stay invisible, and it has to know the form as its main window.
  EXPECT_NE(ui::Application().Handle(), nullptr);
  EXPECT_FALSE(IsWindowVisible(ui::Application().Handle()));
  EXPECT_EQ(ui::Application().MainWindow(), form.Handle());
}

TEST_F(MainWindowTest, CommandLineFilesAreSortedCountedAndNamed) {
  // Made out of order on purpose, so the sorted column shows that the list did the sorting. The
  // upper-case extension has to come through unchanged, because the lower-case option is off.
  Strings paths = MakeFiles({"c.txt", "a.txt", "b.TXT"});
  TMainForm& form = Open(paths);
  EXPECT_EQ(Column(form.ListView(), 0), (Strings{"a.txt", "b.TXT", "c.txt"}));
  // A name is the row's number, the of text, the last number, the separator, the base name and the
  // extension. The last number is start plus the Of field minus one: 0 + 3 - 1 = 2. With both
  // texts empty, the first row gives "0" + "2" + "EditBase.txt".
  EXPECT_EQ(Column(form.ListView(), 1),
            (Strings{"02EditBase.txt", "12EditBase.TXT", "22EditBase.txt"}));
  std::string folder = Narrow(dir_.wstring()) + "\\";
  EXPECT_EQ(Column(form.ListView(), 2), (Strings{folder, folder, folder}));
  EXPECT_EQ(CellText(form.ListView(), 0, 3), "5");  // the file holds its own name
  // The Of field started as "0" and took the number of rows when the files were added.
  EXPECT_EQ(ui::GetText(form.EditOf()), "3");
  EXPECT_EQ(PanelText(form.StatusBar(), 0), "3 objects entered");
  EXPECT_TRUE(IsWindowEnabled(form.OkBtn()));
}

// Each field's change reaches the names at once; the list shows what the core composes.
TEST_F(MainWindowTest, FieldChangesRecomposeTheNames) {
  // One change made through the controls, as a user would make it, and the names expected for
  // a.JPG and b.txt, in that order.
  struct Case {
    const char* what;
    std::function<void(TMainForm&)> change;
    Strings names;
  };
  // With two files the last number is start + 1. Start 7 gives 7 and 8 with last number 8, hence
  // "78" and "88". Zero pad 3 widens both numbers: 0 and 1 become "000" and "001", joined to
  // "000001". The case with both texts set shows the parts apart: "0 of 1 - ".
  const Case cases[] = {
      {"base name",
       [](TMainForm& f) { ui::SetText(f.EditBase(), "Trip"); },
       {"01Trip.JPG", "11Trip.txt"}},
      {"start at",
       [](TMainForm& f) { ui::SetText(f.EditStart(), "7"); },
       {"78EditBase.JPG", "88EditBase.txt"}},
      {"of and separator",
       [](TMainForm& f) {
         ui::SetText(f.EditOfT(), " of ");
         ui::SetText(f.EditSeperator(), " - ");
       },
       {"0 of 1 - EditBase.JPG", "1 of 1 - EditBase.txt"}},
      {"zero pad",
       [](TMainForm& f) { ui::SetText(f.EditZero(), "3"); },
       {"000001EditBase.JPG", "001001EditBase.txt"}},
      {"lower case",
       [](TMainForm& f) { SendMessageW(f.CbCase(), BM_CLICK, 0, 0); },
       {"01EditBase.jpg", "11EditBase.txt"}},
      {"spaces grayed",
       [](TMainForm& f) {
         ui::SetText(f.EditBase(), "My Trip");
         SendMessageW(f.cbSpaces(), BM_CLICK, 0, 0);  // checked -> unchecked
         SendMessageW(f.cbSpaces(), BM_CLICK, 0, 0);  // unchecked -> grayed
       },
       {"01My_Trip.JPG", "11My_Trip.txt"}},
  };
  // No case renames anything, so one set of files serves them all.
  Strings paths = MakeFiles({"b.txt", "a.JPG"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The former window goes before the next one opens. Each case expects the stored design values
    // again, for example "EditBase" right after the case that typed "Trip".
    form_.reset();
    Open(paths);
    c.change(*form_);
    PumpPending();
    EXPECT_EQ(Column(form_->ListView(), 1), c.names);
  }
}

// Enter in Base name presses OK only when OK is enabled; Esc never does anything.
TEST_F(MainWindowTest, EnterInBaseNameRenamesOnlyWithRows) {
  struct Case {
    bool withRows;
    UINT key;
    bool renamed;
  };
  // Enter with rows, Enter without rows, and Esc with rows. The last has everything a rename
  // needs, so an unchanged folder can only come from the key.
  for (const Case& c :
       {Case{true, VK_RETURN, true}, Case{false, VK_RETURN, false}, Case{true, VK_ESCAPE, false}}) {
    SCOPED_TRACE(::testing::Message() << "rows " << c.withRows << " key " << c.key);
    // The first pass leaves renamed files behind. Without a fresh folder they would still be found
    // in the later passes, where the new names must not exist.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Strings paths = MakeFiles({"x.txt", "y.txt"});
    form_.reset();
    TMainForm& form = Open(c.withRows ? paths : Strings{});
    SetFocus(form.EditBase());
    bool quit = false;
    // The same flag goes to the key press and to the pump after it, because a quit message is gone
    // from the queue once it has been read. Whichever of the two meets it has to report it.
    PressKey(form.EditBase(), c.key, &quit);
    PumpPending(&quit);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    // Both files must carry their new names. The next check demands the opposite of the old names,
    // so a copy left under the old name fails as well.
    EXPECT_EQ(Exists("01EditBase.txt") && Exists("11EditBase.txt"), c.renamed);
    EXPECT_EQ(Exists("x.txt") && Exists("y.txt"), !c.renamed);
    // Renamed rows leave the list; otherwise the count is what the window was opened with, two or
    // none.
    EXPECT_EQ(RowCount(form.ListView()), c.renamed ? 0 : (c.withRows ? 2 : 0));
    EXPECT_EQ(ui::GetText(form.EditBase()), "EditBase");
    EXPECT_TRUE(errorBoxes_.empty());
  }
}

TEST_F(MainWindowTest, OkButtonRenamesAndEmptiesTheList) {
  // Sorted, one.txt comes before two.txt, so they get the numbers 0 and 1. The last number is 1,
  // which gives "01EditBase.txt" and "11EditBase.txt".
  TMainForm& form = Open(MakeFiles({"one.txt", "two.txt"}));
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  EXPECT_TRUE(Exists("01EditBase.txt"));
  EXPECT_TRUE(Exists("11EditBase.txt"));
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_EQ(PanelText(form.StatusBar(), 0), "no objects entered");
  EXPECT_FALSE(IsWindowEnabled(form.OkBtn()));
}

TEST_F(MainWindowTest, FailedRenameStaysRedAndBoldWithItsReason) {
  Strings paths = MakeFiles({"a.txt", "b.txt"});
  // This file is not passed to Open, so it is no row of the list but just stands in the way.
  MakeFiles({"11EditBase.txt"});  // b.txt's new name is taken: nothing is ever replaced
  TMainForm& form = Open(paths);
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  // The failure of b.txt does not hold back or undo the rename of a.txt. Only the row that failed
  // is left, and it still shows its old name.
  EXPECT_TRUE(Exists("01EditBase.txt"));
  EXPECT_TRUE(Exists("b.txt"));
  // An assertion, because the lines below read row 0 and mean nothing if the list is empty.
  ASSERT_EQ(RowCount(form.ListView()), 1);
  EXPECT_EQ(CellText(form.ListView(), 0, 0), "b.txt");
  EXPECT_TRUE(RowHighlighted(form.FileList(), 0));
  EXPECT_NE(PanelText(form.StatusBar(), 1), "");

  // The paint of that row is asked for red and bold.
  const TRowPaint paint = AskRowPaint(form, 0, RGB(1, 2, 3));
  // This answer tells the list that the handler selected another font; without it the bold font
  // would not be taken into account.
  EXPECT_EQ(paint.Answer, CDRF_NEWFONT);
  EXPECT_EQ(paint.TextColor, RGB(255, 0, 0));
  EXPECT_TRUE(paint.Bold);
}

// What the list really paints: the failed row's text in red, through the list's own drawing.
TEST_F(MainWindowTest, FailedRowIsPaintedRed) {
  Strings paths = MakeFiles({"a.txt", "b.txt"});
  MakeFiles({"11EditBase.txt"});
  TMainForm& form = Open(paths);
  SendMessageW(form.OkBtn(), BM_CLICK, 0, 0);
  PumpPending();
  ASSERT_EQ(RowCount(form.ListView()), 1);

  RECT client{};
  GetClientRect(form.ListView(), &client);
  const TWindowDcHandle screen = GetWindowDc(form.ListView());
  // The bitmap is made to match the window's DC and not the memory DC. A new memory DC holds a
  // one-pixel monochrome bitmap, and a bitmap compatible with that could not show red.
  TMemoryDcHandle dc(CreateCompatibleDC(screen.Get().Dc));
  TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get().Dc, client.right, client.bottom));
  HGDIOBJ old = SelectObject(dc.Get(), bitmap.Get());
  // The list draws itself into the bitmap, so other windows lying over it on the screen do not
  // matter.
  SendMessageW(form.ListView(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()),
               PRF_CLIENT | PRF_ERASEBKGND);
  RECT row{};
  ListView_GetItemRect(form.ListView(), 0, &row, LVIR_BOUNDS);
  int red = 0;
  // The top is kept at zero or above, since a row scrolled partly out of view starts at a negative
  // y. The cast is there because std::max needs both arguments to have one type.
  for (int y = std::max(0, static_cast<int>(row.top)); y < row.bottom; ++y) {
    // Each comparison adds 0 or 1. Just pure red counts, so smoothed edges of the letters are left
    // out, and the test asks for more than zero pixels and not for a certain number.
    for (int x = 0; x < client.right; ++x) red += GetPixel(dc.Get(), x, y) == RGB(255, 0, 0);
  }
  // A bitmap cannot be deleted while it is selected into a DC. It is declared after the DC and
  // therefore destroyed first, so the old one has to be put back here.
  SelectObject(dc.Get(), old);
  EXPECT_GT(red, 0);
}

TEST_F(MainWindowTest, ReadableRowsAreDrawnPlain) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  const TRowPaint paint = AskRowPaint(form, 0, RGB(1, 2, 3));
  // The colour comes back as it went in: a row without a failure is left to the list's own
  // colours.
  EXPECT_EQ(paint.TextColor, RGB(1, 2, 3));
  EXPECT_FALSE(paint.Bold);
}

TEST_F(MainWindowTest, EnterOnCancelPressesCancel) {
  TMainForm& form = Open(MakeFiles({"stay.txt"}));
  SetFocus(form.CancelBtn());
  bool quit = false;
  PressKey(form.CancelBtn(), VK_RETURN, &quit);
  // The quit may come during the key press or later; the wait covers both, as the flag is shared.
  EXPECT_TRUE(PumpUntil([&] { return quit; }, &quit));
  EXPECT_TRUE(Exists("stay.txt"));
}

// The rows selected in the list, and the focused one (-1 for none).
std::vector<int> SelectedRows(HWND listView) {
  std::vector<int> rows;
  // The search starts after the row it is given, so -1 includes row 0 and the loop goes upward
  // without meeting a row twice. It ends when the list answers -1.
  for (int row = ListView_GetNextItem(listView, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(listView, row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}
int FocusedRow(HWND listView) { return ListView_GetNextItem(listView, -1, LVNI_FOCUSED); }

// Del acts on the list only while it has the focus; Count keeps its value, rows renumber. The row
// that took the first deleted row's place (or the last row) is selected and focused after it.
TEST_F(MainWindowTest, DelDeletesSelectedRowsOnlyFromTheList) {
  // The expected names show that the Of field keeps its value. With b.txt alone left, its number
  // is 0 but the last number is still 0 + 3 - 1 = 2, hence "02EditBase.txt" and not
  // "00EditBase.txt".
  struct Case {
    std::vector<int> selected;
    bool focusOnList;
    Strings remaining;
    Strings newNames;
    std::vector<int> selectedAfter;
  };
  // Deleting rows 0 and 2 leaves b.txt, which moved up to row 0. Deleting row 1 puts c.txt there.
  // Deleting row 2 leaves nothing at that place, so the last row, now 1, is taken. Without the
  // focus the selection stays as it was.
  const Case cases[] = {
      {{},
       true,
       {"a.txt", "b.txt", "c.txt"},
       {"02EditBase.txt", "12EditBase.txt", "22EditBase.txt"},
       {}},
      {{0, 2}, true, {"b.txt"}, {"02EditBase.txt"}, {0}},
      {{1}, true, {"a.txt", "c.txt"}, {"02EditBase.txt", "12EditBase.txt"}, {1}},
      {{2}, true, {"a.txt", "b.txt"}, {"02EditBase.txt", "12EditBase.txt"}, {1}},
      {{0, 1, 2}, true, {}, {}, {}},
      {{0, 1},
       false,
       {"a.txt", "b.txt", "c.txt"},
       {"02ditBase.txt", "12ditBase.txt", "22ditBase.txt"},
       {0, 1}},
  };
  Strings paths = MakeFiles({"a.txt", "b.txt", "c.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.selected.size() << " selected, list focus " << c.focusOnList);
    form_.reset();
    TMainForm& form = Open(paths);
    SelectRows(form.ListView(), c.selected);
    HWND target = c.focusOnList ? form.ListView() : form.EditBase();
    SetFocus(target);
    // The caret is put in front of the "E", so a Del that reaches the field turns "EditBase" into
    // "ditBase". When the list has the focus the text must stay whole.
    SendMessageW(form.EditBase(), EM_SETSEL, 0, 0);
    PressKey(target, VK_DELETE);
    // With the focus in Base name the key deletes the character after the caret there.
    EXPECT_EQ(ui::GetText(form.EditBase()), c.focusOnList ? "EditBase" : "ditBase");
    EXPECT_EQ(Column(form.ListView(), 0), c.remaining);
    EXPECT_EQ(Column(form.ListView(), 1), c.newNames);
    EXPECT_EQ(ui::GetText(form.EditOf()), "3");
    const std::size_t rows = c.remaining.size();
    EXPECT_EQ(PanelText(form.StatusBar(), 0), rows == 0 ? std::string("no objects entered")
                                              : rows == 1
                                                  ? std::string("1 object entered")
                                                  : std::to_string(rows) + " objects entered");
    EXPECT_EQ(SelectedRows(form.ListView()), c.selectedAfter);
    // The focused row is checked just where Del went to the list and rows were selected
    // afterwards; front() would not be valid on an empty vector.
    if (c.focusOnList && !c.selectedAfter.empty()) {
      EXPECT_EQ(FocusedRow(form.ListView()), c.selectedAfter.front());
    }
  }

  // Del after Del goes on from the place the first left: the middle row, then the one that took
  // its place, then the last one left.
  form_.reset();
  TMainForm& form = Open(paths);
  SelectRows(form.ListView(), {1});
  SetFocus(form.ListView());
  // Nothing is selected between the key presses, so each one depends on the row the one before
  // left selected.
  const Strings left[] = {{"a.txt", "c.txt"}, {"a.txt"}, {}};
  for (const Strings& remaining : left) {
    PressKey(form.ListView(), VK_DELETE);
    EXPECT_EQ(Column(form.ListView(), 0), remaining);
  }
}

// The texts of a popup menu's items as the system gives them (with "&" and the shortcut).
std::vector<std::wstring> ItemTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // The buffer takes 63 characters and the ending zero; a longer item text would be cut off.
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

TEST_F(MainWindowTest, ListMenuEnablesDeleteExactlyWithASelection) {
  TMainForm& form = Open(MakeFiles({"a.txt", "b.txt"}));
  std::vector<std::wstring> shown;
  // Starts as true, the opposite of what the first opening must find, so a hook that never ran
  // cannot pass.
  bool deleteEnabled = true;
  // The hook takes the place of the system's menu loop: it sees the menu as it would be shown and
  // returns the command as if the user had chosen it. It serves both openings below and overwrites
  // the two variables each time.
  ui::TPopupMenu::TrackHook = [&](HMENU menu) -> UINT {
    shown = ItemTexts(menu);
    // For an item that is not in the menu GetMenuState returns all bits set, so a missing item
    // counts as disabled.
    deleteEnabled = !(GetMenuState(menu, kIdDeleteItem1, MF_BYCOMMAND) & MF_GRAYED);
    return kIdDeleteItem1;
  };
  // The position -1, -1 is how Windows reports a context menu asked for from the keyboard.
  SendMessageW(form.ListView(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.ListView()),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"&Add Item(s)\tIns", L"&Delete Item(s)\tDel"}));
  EXPECT_FALSE(deleteEnabled);
  EXPECT_EQ(RowCount(form.ListView()), 2);  // a disabled item does nothing

  // With row 1 selected the same choice now takes effect: b.txt goes and a.txt stays.
  SelectRows(form.ListView(), {1});
  SendMessageW(form.ListView(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.ListView()),
               MAKELPARAM(-1, -1));
  EXPECT_TRUE(deleteEnabled);
  EXPECT_EQ(Column(form.ListView(), 0), (Strings{"a.txt"}));
}

TEST_F(MainWindowTest, BaseNameMenuIsCutCopyPasteAndWorks) {
  TMainForm& form = Open();
  std::vector<std::wstring> shown;
  // Zero means that no item was chosen, so the first opening just records the texts and changes
  // nothing.
  UINT choice = 0;
  ui::TPopupMenu::TrackHook = [&](HMENU menu) -> UINT {
    shown = ItemTexts(menu);
    return choice;
  };
  SendMessageW(form.EditBase(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.EditBase()),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Cu&t", L"&Copy", L"&Paste"}));

  // Cut "Base", then paste it back in front.
  SendMessageW(form.EditBase(), EM_SETSEL, 4, 8);
  choice = kIdCut1;
  SendMessageW(form.EditBase(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.EditBase()),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(ui::GetText(form.EditBase()), "Edit");
  // Cut has to reach the options just as typing does, or the names would be composed from the old
  // text.
  EXPECT_EQ(form.FileList().Options.BaseName, "Edit");
  SendMessageW(form.EditBase(), EM_SETSEL, 0, 0);
  // Paste takes what Cut left on the clipboard, so this step relies on the one before it.
  choice = kIdPaste1;
  SendMessageW(form.EditBase(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.EditBase()),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(ui::GetText(form.EditBase()), "BaseEdit");
  EXPECT_EQ(form.FileList().Options.BaseName, "BaseEdit");
}

TEST_F(MainWindowTest, InPlaceEditingIsRefused) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  // A list without the focus does not start label editing in any case. With the focus here, the
  // null handle shows a real refusal.
  SetFocus(form.ListView());
  HWND editor = reinterpret_cast<HWND>(SendMessageW(form.ListView(), LVM_EDITLABELW, 0, 0));
  PumpPending();
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(ListView_GetEditControl(form.ListView()), nullptr);
  PressKey(form.ListView(), VK_F2);
  EXPECT_EQ(ListView_GetEditControl(form.ListView()), nullptr);
  EXPECT_EQ(CellText(form.ListView(), 0, 0), "a.txt");
}

TEST_F(MainWindowTest, HeaderClickKeepsTheOrder) {
  TMainForm& form = Open(MakeFiles({"b.txt", "a.txt", "c.txt"}));
  HWND header = ListView_GetHeader(form.ListView());
  ASSERT_NE(header, nullptr);
  for (int column : {0, 1}) {
    RECT r{};
    Header_GetItemRect(header, column, &r);
    // The middle of the header item, in the header's own coordinates. Near the edge of a column a
    // press would start to resize it and not count as a click.
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
    PumpPending();
  }
  EXPECT_EQ(Column(form.ListView(), 0), (Strings{"a.txt", "b.txt", "c.txt"}));
}

// A drag is judged by what it carries and what the source allows; only file lists are taken.
TEST_F(MainWindowTest, DropsTakeFileListsAsCopies) {
  enum class Carries { Files, NoFiles, Text };
  // What the source permits, then the effect expected while dragging and the one expected on the
  // drop. They differ for an empty file list: its format is accepted during the drag, but the drop
  // finds nothing to add.
  struct Case {
    const char* what;
    Carries carries;
    DWORD allowed;
    DWORD duringDrag;
    DWORD onDrop;
  };
  const Case cases[] = {
      {"files, copy or move", Carries::Files, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY,
       DROPEFFECT_COPY},
      {"files, copy only", Carries::Files, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY},
      {"files, move only", Carries::Files, DROPEFFECT_MOVE, DROPEFFECT_NONE, DROPEFFECT_NONE},
      {"an empty file list", Carries::NoFiles, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_NONE},
      {"text", Carries::Text, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE, DROPEFFECT_NONE},
  };
  Strings paths = MakeFiles({"d2.txt", "d1.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    TMainForm& form = Open();
    ui::TFileDropTarget* target = form.DropFileTarget();
    ASSERT_NE(target, nullptr);
    // The text case carries the path of a real file, so the format decides and not what the text
    // says.
    IDataObject* data = c.carries == Carries::Files
                            ? NewFileListData({Widen(paths[0]), Widen(paths[1])})
                        : c.carries == Carries::NoFiles ? NewFileListData({})
                                                        : NewTextData(Widen(paths[0]));
    RECT r{};
    GetWindowRect(form.ListView(), &r);
    // Drop targets are given screen coordinates, so the middle is taken from the window rectangle
    // and not from the client area.
    POINTL middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The effect goes in as what the source allows and comes out as what the target chose. It has
    // to be set again before each call, or the next one would see the former answer as the
    // permission.
    DWORD effect = c.allowed;
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, middle, &effect), S_OK);
    EXPECT_EQ(effect, c.duringDrag);
    effect = c.allowed;
    target->DragOver(MK_LBUTTON | MK_SHIFT, middle, &effect);  // modifiers change nothing
    EXPECT_EQ(effect, c.duringDrag);
    effect = c.allowed;
    EXPECT_EQ(target->Drop(data, 0, middle, &effect), S_OK);
    EXPECT_EQ(effect, c.onDrop);
    data->Release();
    PumpPending();
    bool added = c.onDrop == DROPEFFECT_COPY;
    // The paths were dropped as d2, d1 and come out sorted, as files from the command line do.
    Strings expectedRows = added ? Strings{"d1.txt", "d2.txt"} : Strings{};
    EXPECT_EQ(Column(form.ListView(), 0), expectedRows);
    EXPECT_EQ(PanelText(form.StatusBar(), 0), added ? "2 objects entered" : "no objects entered");
    // Both files must still be in their place whatever was dropped: taking them into the list does
    // not move them.
    EXPECT_TRUE(Exists("d1.txt") && Exists("d2.txt"));
  }
}

TEST_F(MainWindowTest, DragNearTheEdgesScrollsTheList) {
  Strings names;
  for (int i = 0; i < 60; ++i) {
    char name[16];
    // Numbers from 100 to 159 all have three digits, so sorting by text keeps them in counting
    // order.
    std::snprintf(name, sizeof(name), "f%d.txt", 100 + i);
    names.push_back(name);
  }
  TMainForm& form = Open(MakeFiles(names));
  ui::TFileDropTarget* target = form.DropFileTarget();
  ASSERT_NE(target, nullptr);
  IDataObject* data = NewFileListData({Widen(PathOf(names[0]))});
  RECT client{};
  GetClientRect(form.ListView(), &client);
  // These points are in the list's client coordinates, which ScrollStepAt takes. The drag calls
  // want screen coordinates, so the points are converted first.
  POINT inside{client.right / 2, client.bottom / 2};
  POINT nearBottom{client.right / 2, client.bottom - 3};
  POINT nearTop{client.right / 2, 3};
  DWORD effect = DROPEFFECT_COPY;
  POINT screen = inside;
  ClientToScreen(form.ListView(), &screen);
  target->DragEnter(data, MK_LBUTTON, POINTL{screen.x, screen.y}, &effect);
  EXPECT_FALSE(target->ScrollTimerRunning());
  EXPECT_EQ(target->ScrollStepAt(inside).Vertical, 0);
  // Three pixels from the lower edge the step is 1, downward; at the same distance from the upper
  // edge it is -1, and in the middle 0.
  EXPECT_EQ(target->ScrollStepAt(nearBottom).Vertical, 1);
  EXPECT_EQ(target->ScrollStepAt(nearTop).Vertical, -1);
  screen = nearBottom;
  ClientToScreen(form.ListView(), &screen);
  effect = DROPEFFECT_COPY;
  target->DragOver(MK_LBUTTON, POINTL{screen.x, screen.y}, &effect);
  EXPECT_TRUE(target->ScrollTimerRunning());
  // Leaving the window has to stop the timer, or the list would go on scrolling with no drag over
  // it.
  target->DragLeave();
  EXPECT_FALSE(target->ScrollTimerRunning());
  data->Release();
  EXPECT_EQ(RowCount(form.ListView()), 60);
}

TEST_F(MainWindowTest, CancelClosesWithoutRenaming) {
  TMainForm& form = Open(MakeFiles({"keep.txt"}));
  SendMessageW(form.CancelBtn(), BM_CLICK, 0, 0);
  bool quit = false;
  EXPECT_TRUE(PumpUntil([&] { return quit; }, &quit));
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  // The form is destroyed before the files are looked at, so anything done while it goes is
  // covered too.
  form_.reset();
  EXPECT_TRUE(Exists("keep.txt"));
  // The name the row would have got: number 0, and last number 0 + 1 - 1 = 0.
  EXPECT_FALSE(Exists("00EditBase.txt"));
}

// A close sent from outside (the taskbar's Close window, a task manager) while a loop of the
// system's own runs inside a handler still ends the program: the loop is ended, and the
// program's loop stops whatever that loop made of the quit message. Only then does the window
// go and save the settings.
TEST_F(MainWindowTest, CloseFromOutsideDuringASystemLoopEndsTheProgram) {
  struct Case {
    const char* what;
    std::function<void(TMainForm&)> runLoop;  // returns when the loop has ended
  };
  const Case cases[] = {
      {"the list's menu",
       [](TMainForm& form) {
         ui::TPopupMenu::TrackHook = nullptr;  // the system's own menu loop
         SendMessageW(form.ListView(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.ListView()),
                      MAKELPARAM(-1, -1));
       }},
      {"sizing from the keyboard (Alt+Space, S)",
       [](TMainForm& form) { SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_SIZE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    TMainForm& form = Open();
    // A loop that goes on after the close is ended a while later, so the test fails instead of
    // waiting for ever.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
      // EndMenu ends a menu loop and losing the mouse capture ends a sizing loop, so one function
      // serves both cases.
      EndMenu();
      ReleaseCapture();
    });
    // Posted first, so the system's loop is the one that hands it to the window.
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    c.runLoop(form);
    KillTimer(nullptr, watchdog);
    bool quit = false;
    EXPECT_TRUE(PumpUntil([&] { return quit; }, &quit));
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
  }
}

TEST_F(MainWindowTest, TabWalksTheControlsInTheirOrder) {
  // One file is needed so that OK is enabled; Tab passes over a disabled button.
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  // The walk starts at the list and ends there again, so it also checks the step from the last
  // control back to the first.
  const HWND expected[] = {form.OkBtn(),     form.CancelBtn(),     form.CbCase(),
                           form.cbSpaces(),  form.EditZero(),      form.EditOf(),
                           form.EditStart(), form.EditSeperator(), form.EditOfT(),
                           form.EditBase(),  form.ListView()};
  SetFocus(form.ListView());
  for (HWND next : expected) {
    PressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), next) << "control id " << GetDlgCtrlID(next);
  }
}

TEST_F(MainWindowTest, LayoutKeepsThePanelRightAndTheButtonsDown) {
  TMainForm& form = Open();
  MINMAXINFO info{};
  // The message is sent directly and the form writes its smallest size into the zeroed structure.
  // The design size of 550 by 408 is scaled to the window's DPI before it is compared.
  SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  ui::TScaler scale{ui::DpiOf(form.Handle())};
  EXPECT_EQ(info.ptMinTrackSize.x, scale(550));
  EXPECT_EQ(info.ptMinTrackSize.y, scale(408));

  // The smallest permitted size and a larger one, so that an edge which fits by chance at one size
  // fails at the other.
  for (SIZE size : {SIZE{scale(550), scale(408)}, SIZE{scale(900), scale(700)}}) {
    SetWindowPos(form.Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    RECT client{}, panel{}, list{}, status{}, ok{};
    GetClientRect(form.Handle(), &client);
    auto inClient = [&](HWND child, RECT& r) {
      GetWindowRect(child, &r);
      // With a count of 2 the rectangle is converted as its two corner points, from the screen to
      // the form's client area.
      MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
    };
    inClient(form.Panel1(), panel);
    inClient(form.ListView(), list);
    inClient(form.StatusBar(), status);
    inClient(form.OkBtn(), ok);
    EXPECT_EQ(panel.right, client.right);
    // The panel keeps its width and the list takes what is left. Both end where the status bar
    // begins.
    EXPECT_EQ(panel.right - panel.left, scale(220));
    EXPECT_EQ(panel.bottom, status.top);
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.right, panel.left);
    EXPECT_EQ(list.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    // OK keeps its distance from the lower edge of the panel, so it moves down as the window
    // grows.
    EXPECT_EQ(panel.bottom - ok.top, scale(35));
  }
}

// How many pixels of `child` (a window of the panel) show text: darker than the button face.
int DarkPixels(HWND panel, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  const TWindowDcHandle screen = GetWindowDc(panel);
  TMemoryDcHandle dc(CreateCompatibleDC(screen.Get().Dc));
  TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get().Dc, r.right - r.left, r.bottom - r.top));
  const TSelection selected = SelectInto(dc.Get(), bitmap.Get());
  // The pixels are copied from what the window shows. Asking the control to draw itself, as a
  // print message does, would hide a repaint that never happened.
  BitBlt(dc.Get(), 0, 0, r.right - r.left, r.bottom - r.top, screen.Get().Dc, r.left, r.top,
         SRCCOPY);
  int dark = 0;
  for (int y = 0; y < r.bottom - r.top; ++y) {
    for (int x = 0; x < r.right - r.left; ++x) {
      const COLORREF c = GetPixel(dc.Get(), x, y);
      // A sum below 192 means an average below 64 in each channel. Black text counts with 0, while
      // a light grey of 240 gives 720 and does not.
      dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 64;
    }
  }
  return dark;
}

// Growing the window paints what it uncovers: the panel's captions and the buttons at their new
// height show, as read back from what the window shows.
TEST_F(MainWindowTest, ResizingRepaintsThePanel) {
  TMainForm& form = Open();
  HWND panel = form.Panel1();
  // The label is looked up by its class and caption, so a change to its text has to be made here
  // too.
  HWND baseLabel = FindWindowExW(panel, nullptr, L"Static", L"Base name:");
  ASSERT_NE(baseLabel, nullptr);
  ui::TScaler scale{ui::DpiOf(form.Handle())};
  // The sizes go down to the smallest and up again. The step to 900 by 700 uncovers the most, and
  // the last one shrinks the window once more.
  for (SIZE size : {SIZE{800, 600}, SIZE{scale(550), scale(408)}, SIZE{900, 700}, SIZE{800, 600}}) {
    SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
    SetWindowPos(form.Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    // More than ten dark pixels are asked for, so that a stray one does not pass for text.
    EXPECT_GT(DarkPixels(panel, baseLabel), 10);
    EXPECT_GT(DarkPixels(panel, form.CancelBtn()), 10);
    EXPECT_GT(DarkPixels(panel, form.EditBase()), 10);
  }
}

}  // namespace
}  // namespace sequora::test
