// The main window's fields and keys: the spin edits' typing, stepping and clamping, Ins and the
// open dialog, Enter and the default button, the focus, the three-state box, the panel's layout.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <functional>

#include "WindowTestKit.h"
#include "base/Utf16.h"
#include "ui/Controls.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// The case tables name a field with this instead of a window handle, as they are filled before
// Open() has made any window; FieldOf finds the handle afterwards.
enum class Field { Start, Count, Zero };

HWND FieldOf(TMainForm& form, Field field) {
  switch (field) {
    case Field::Start: return form.EditStart();
    case Field::Count: return form.EditOf();
    case Field::Zero: return form.EditZero();
  }
  return nullptr;
}

TEST_F(MainWindowTest, SpinFieldsRefuseOtherCharactersWithABeep) {
  struct Case {
    wchar_t typed;
    bool accepted;
  };
  // A carriage return is refused like a letter, while a backspace must pass although it is no
  // digit or sign: it also arrives as a character message.
  const Case cases[] = {{L'a', false}, {L'Z', false}, {L' ', false}, {L'\r', false},
                        {L'5', true},  {L'-', true},  {L'+', true},  {L'\b', true}};
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "char " << static_cast<int>(c.typed));
    // Each case starts from "12" again, so a refused character shows as unchanged text and an
    // accepted one as a change: "125", "12-", or "1" after the backspace.
    ui::SetText(form.EditStart(), "12");
    SetFocus(form.EditStart());
    // The caret goes behind the "2". At position 0 the backspace would have nothing to delete and
    // would look refused.
    SendMessageW(form.EditStart(), EM_SETSEL, 2, 2);
    beeps_ = 0;
    TypeChars(form.EditStart(), std::wstring(1, c.typed));
    EXPECT_EQ(beeps_, c.accepted ? 0 : 1);
    EXPECT_EQ(ui::GetText(form.EditStart()) != "12", c.accepted);
  }
  // The focus is still in the field, so the option has followed the typing itself and did not wait
  // for the field to be left.
  EXPECT_EQ(form.FileList().Options.StartAt, "1");  // the last case: a backspace
}

TEST_F(MainWindowTest, LeavingASpinFieldPullsNumbersIntoRange) {
  struct Case {
    Field field;
    const char* text;
    const char* shown;
  };
  // Only whole numbers are clamped: "-" and "1.5" stay as typed, and "+4" is in range and keeps
  // its sign. 99999999999 does not fit 32 bits, so it has to end at the upper limit and not wrap
  // around.
  const Case cases[] = {
      {Field::Zero, "25", "10"},
      {Field::Zero, "-3", "0"},
      {Field::Zero, "7", "7"},
      {Field::Start, "-", "-"},
      {Field::Start, "-5", "0"},
      {Field::Start, "1.5", "1.5"},
      {Field::Count, "99999999999", "2147483647"},
      {Field::Count, "+4", "+4"},
  };
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND field = FieldOf(form, c.field);
    SetFocus(field);
    ui::SetText(field, c.text);
    // Moving the focus away is what triggers the clamping; the text alone, set while the field has
    // the focus, is not yet corrected.
    SetFocus(form.EditBase());
    EXPECT_EQ(ui::GetText(field), c.shown);
  }
  // The Zero cases run 25, -3, 7 and the later ones touch other fields, so 7 is what must have
  // reached the options.
  EXPECT_EQ(form.FileList().Options.ZeroPad, "7");
}

TEST_F(MainWindowTest, ArrowsStepSpinFieldsWithinTheRange) {
  struct Case {
    Field field;
    const char* text;
    UINT key;
    const char* shown;
  };
  // The step comes first and the clamping second: 25 down is 24, which becomes 10; clamping first
  // would give 9. A text that is no number steps up to 1, as 0 would, and the largest value must
  // not overflow into a negative one.
  const Case cases[] = {
      {Field::Zero, "3", VK_UP, "4"},
      {Field::Zero, "10", VK_UP, "10"},
      {Field::Zero, "3", VK_DOWN, "2"},
      {Field::Start, "0", VK_DOWN, "0"},
      {Field::Start, "x", VK_UP, "1"},
      {Field::Zero, "25", VK_DOWN, "10"},
      {Field::Count, "2147483647", VK_UP, "2147483647"},
  };
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " key " << c.key);
    HWND field = FieldOf(form, c.field);
    // The field is filled and entered but not left before the key, so an out-of-range text such as
    // 25 reaches the arrow key unclamped.
    ui::SetText(field, c.text);
    SetFocus(field);
    PressKey(field, c.key);
    EXPECT_EQ(ui::GetText(field), c.shown);
  }
}

TEST_F(MainWindowTest, SpinButtonsStepTheField) {
  TMainForm& form = Open(MakeFiles({"a.txt", "b.txt"}));
  // The up-down is the field's next sibling in Z order.
  HWND spin = GetWindow(form.EditStart(), GW_HWNDNEXT);
  ASSERT_NE(spin, nullptr);
  RECT r{};
  GetClientRect(spin, &r);
  // A quarter of the way down lies in the upper half of the control, which is the up arrow.
  LPARAM upper = MAKELPARAM(r.right / 2, r.bottom / 4);
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, upper);
  // An up-down control repeats while the button is held, so the release follows at once to keep it
  // to a single step.
  SendMessageW(spin, WM_LBUTTONUP, 0, upper);
  PumpPending();
  EXPECT_EQ(ui::GetText(form.EditStart()), "1");
  // A name is the row's number, the last number and the base name. The last number is start +
  // count - 1, here 1 + 2 - 1 = 2, which gives 12 and 22.
  EXPECT_EQ(Column(form.ListView(), 1), (Strings{"12EditBase.txt", "22EditBase.txt"}));
}

TEST_F(MainWindowTest, CountFollowsAddsButNotDeletes) {
  Strings paths = MakeFiles({"a.txt", "b.txt"});
  TMainForm& form = Open({paths[0]});
  EXPECT_EQ(ui::GetText(form.EditOf()), "1");
  SelectRows(form.ListView(), {0});
  SetFocus(form.ListView());
  PressKey(form.ListView(), VK_DELETE);
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_EQ(ui::GetText(form.EditOf()), "1");
  IDataObject* data = NewFileListData({Widen(paths[1])});
  DWORD effect = DROPEFFECT_COPY;
  form.DropFileTarget()->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect);
  // The effect is both input and output: DragEnter may have overwritten it with its answer, so the
  // copy is offered anew for the drop.
  effect = DROPEFFECT_COPY;
  form.DropFileTarget()->Drop(data, 0, POINTL{0, 0}, &effect);
  data->Release();
  // An add sets the count to the rows now listed. Adding one to the old count, which the delete
  // left at 1, would give 2 here.
  EXPECT_EQ(ui::GetText(form.EditOf()), "1");
  EXPECT_EQ(Column(form.ListView(), 1), (Strings{"00EditBase.txt"}));
}

// Ins in the list opens the open dialog; the dialog is answered from a timer inside its loop.
struct DialogScript {
  std::wstring fileName;  // empty: cancel
  bool seen = false;
};
// A timer callback takes no pointer of the caller's, so the script reaches it through this global.
// It points to a local of the running test, which sets it back to null before that local goes
// away.
DialogScript* gScript = nullptr;

// Takes the thread's first visible window of the system's dialog class and stops the enumeration
// there; result carries the address of the handle to fill.
BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  // The timer is left running here, so the search repeats at each tick until the dialog is
  // visible.
  if (!dialog || !gScript) return;
  // Stopped before the answer is given, so that a further tick cannot answer the same dialog
  // twice.
  KillTimer(nullptr, timer);
  gScript->seen = true;
  if (gScript->fileName.empty()) {
    // Posted, not sent: the callback returns first, and the dialog's own loop then handles the
    // command.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The file name box of the explorer-style dialog: a combo box (cmb13) or an edit (edt1).
  HWND box = GetDlgItem(dialog, 0x47C);
  if (!box) box = GetDlgItem(dialog, 0x480);
  SetWindowTextW(box, gScript->fileName.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

TEST_F(MainWindowTest, InsOpensTheDialogAndAddsWhatIsConfirmed) {
  struct Case {
    const char* what;
    bool confirm;
    Strings rows;
  };
  const Case cases[] = {{"cancelled", false, {"old.txt"}},
                        {"confirmed", true, {"new.txt", "old.txt"}}};
  Strings paths = MakeFiles({"old.txt", "new.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes the previous case's window before Open makes the next one.
    form_.reset();
    TMainForm& form = Open({paths[0]});
    DialogScript script{c.confirm ? Widen(paths[1]) : L""};
    gScript = &script;
    // The timer must be set before the key is pressed: the key press does not return until the
    // dialog closes, and only the dialog's loop runs the callback meanwhile.
    SetTimer(nullptr, 0, 50, AnswerDialog);
    SetFocus(form.ListView());
    PressKey(form.ListView(), VK_INSERT);
    gScript = nullptr;
    EXPECT_TRUE(script.seen);
    EXPECT_EQ(Column(form.ListView(), 0), c.rows);
    EXPECT_EQ(ui::GetText(form.EditOf()), std::to_string(c.rows.size()));
  }
}

TEST_F(MainWindowTest, InsInAFieldLeavesTheListAlone) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  SetFocus(form.EditBase());
  PressKey(form.EditBase(), VK_INSERT);
  EXPECT_EQ(RowCount(form.ListView()), 1);
  EXPECT_EQ(GetFocus(), form.EditBase());
}

// Only a plain Enter presses OK: with Shift, Ctrl or Alt held the key is the field's own.
TEST_F(MainWindowTest, EnterWithAModifierNeverRenames) {
  struct Case {
    const char* what;
    std::initializer_list<UINT> modifiers;
  };
  const Case cases[] = {{"shift", {VK_SHIFT}},
                        {"ctrl", {VK_CONTROL}},
                        {"alt", {VK_MENU}},
                        {"ctrl and shift", {VK_CONTROL, VK_SHIFT}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    TMainForm& form = Open(MakeFiles({"x.txt", "y.txt"}));
    SetFocus(form.EditBase());
    PressKeyWith(form.EditBase(), c.modifiers, VK_RETURN);
    // Lets posted messages run, so that a rename started by a posted command would show in the
    // checks below.
    PumpPending();
    EXPECT_TRUE(Exists("x.txt") && Exists("y.txt"));
    EXPECT_EQ(RowCount(form.ListView()), 2);
  }
}

bool ShownAsDefault(HWND button) {
  // Button types are values in the low bits, not separate flags, so the whole type is compared. An
  // automatic check box (3) shares a bit with the default push button (1).
  return (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// OK looks like the default button whenever the focus is not on another push button.
TEST_F(MainWindowTest, OkShowsAsDefaultUnlessAnotherButtonHasTheFocus) {
  TMainForm& form = Open(MakeFiles({"a.txt"}));
  struct Step {
    const char* what;
    std::function<void()> act;
    bool okDefault;
    bool cancelDefault;
  };
  // The steps build on each other: Tab starts from the focused Cancel button, and Shift+Tab starts
  // from wherever Tab led.
  const Step steps[] = {
      {"at start", [] {}, true, false},
      {"Cancel focused", [&] { SetFocus(form.CancelBtn()); }, false, true},
      {"Tab on to the check box", [&] { PressKey(form.CancelBtn(), VK_TAB); }, true, false},
      {"Shift+Tab back to Cancel", [&] { PressKeyWith(GetFocus(), {VK_SHIFT}, VK_TAB); }, false,
       true},
      {"a click in Base name", [&] { SetFocus(form.EditBase()); }, true, false},
      {"OK focused", [&] { SetFocus(form.OkBtn()); }, true, false},
      {"the list focused", [&] { SetFocus(form.ListView()); }, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    PumpPending();
    EXPECT_EQ(ShownAsDefault(form.OkBtn()), step.okDefault);
    EXPECT_EQ(ShownAsDefault(form.CancelBtn()), step.cancelDefault);
  }
  // Enter still presses OK from the field.
  SetFocus(form.EditBase());
  PressKey(form.EditBase(), VK_RETURN);
  EXPECT_EQ(RowCount(form.ListView()), 0);
  EXPECT_TRUE(Exists("00EditBase.txt"));
}

// The keyboard works at once: the list has the focus at start, and a modal dialog or another
// window gives the focus back to the control that had it.
TEST_F(MainWindowTest, TheFocusIsOnAControlAtStartAndComesBack) {
  Strings paths = MakeFiles({"old.txt", "new.txt"});
  TMainForm& form = Open({paths[0]});
  EXPECT_EQ(GetFocus(), form.ListView());

  // Ins, the dialog cancelled, then Ins again: the second one opens the dialog too.
  for (const wchar_t* answer : {L"", L"new.txt"}) {
    DialogScript script{answer[0] ? Widen(paths[1]) : L""};
    gScript = &script;
    SetTimer(nullptr, 0, 50, AnswerDialog);
    // The key goes to whatever has the focus, so the second round works only if the first dialog
    // gave the focus back to the list.
    PressKey(GetFocus(), VK_INSERT);
    gScript = nullptr;
    EXPECT_TRUE(script.seen);
    EXPECT_EQ(GetFocus(), form.ListView());
  }
  EXPECT_EQ(RowCount(form.ListView()), 2);

  // Another window taking the activation and giving it back.
  SetFocus(form.EditStart());
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  PumpPending();
  // Proves that the focus really left the field; otherwise the last check would pass without
  // anything having been restored.
  EXPECT_NE(GetFocus(), form.EditStart());
  DestroyWindow(other);
  SetActiveWindow(form.Handle());
  PumpPending();
  EXPECT_EQ(GetFocus(), form.EditStart());
}

// "Allow spaces" steps unchecked, grayed, checked, unchecked, by click and by Space alike.
TEST_F(MainWindowTest, AllowSpacesStepsThroughGrayedBeforeChecked) {
  TMainForm& form = Open(MakeFiles({"a b.txt"}));
  // With an empty base name the new name is built from the old one, whose space shows what the box
  // does: dropped, turned into an underscore, or kept.
  ui::SetText(form.EditBase(), "");
  struct Step {
    bool bySpace;
    int state;
    TSpacesState option;
    const char* name;
  };
  const Step steps[] = {
      {false, BST_UNCHECKED, TSpacesState::Unchecked, "00ab.txt"},
      {false, BST_INDETERMINATE, TSpacesState::Grayed, "00a_b.txt"},
      {true, BST_CHECKED, TSpacesState::Checked, "00a b.txt"},
      {true, BST_UNCHECKED, TSpacesState::Unchecked, "00ab.txt"},
      {true, BST_INDETERMINATE, TSpacesState::Grayed, "00a_b.txt"},
  };
  // The design state is checked.
  ASSERT_EQ(Button_GetCheck(form.cbSpaces()), BST_CHECKED);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.bySpace) {
      SetFocus(form.cbSpaces());
      PressKey(form.cbSpaces(), VK_SPACE);
    } else {
      SendMessageW(form.cbSpaces(), BM_CLICK, 0, 0);
    }
    PumpPending();
    EXPECT_EQ(Button_GetCheck(form.cbSpaces()), step.state);
    EXPECT_EQ(form.FileList().Options.Spaces, step.option);
    EXPECT_EQ(CellText(form.ListView(), 0, 1), step.name);
  }
}

// Labels that grow with a wider font never run into their fields, at any dpi.
TEST(PanelLayoutTest, LabelsNeverOverlapTheirFields) {
  struct Case {
    int dpi;
    double widen;  // a font wider than the design's, as a substitute font may be
  };
  for (const Case c :
       {Case{96, 1.0}, Case{96, 1.3}, Case{120, 1.0}, Case{144, 1.0}, Case{144, 1.3}}) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, widened " << c.widen);
    const ui::TScaler scale{c.dpi};
    TFontHandle font = ui::CreateUiFont(L"MS Sans Serif", -11, scale);
    // Layout takes its text measure as a function, so a wider font is imitated by multiplying: a
    // caption of 50 pixels counts as 65 at 1.3.
    auto width = [&](const std::wstring& text) {
      return static_cast<int>(ui::TextWidth(font.Get(), text) * c.widen);
    };
    const std::vector<TPanelPlace> places = PanelLayout(scale, scale(358), width);
    int pairs = 0;
    for (const TPanelPlace& place : places) {
      if (place.IsLabel) {
        EXPECT_GE(place.Place.right - place.Place.left, width(place.Caption));
      }
      // A negative Field marks a place with no partner; otherwise it is an index into the same
      // vector.
      if (place.Field < 0) continue;
      ++pairs;
      const RECT& field = places[static_cast<std::size_t>(place.Field)].Place;
      EXPECT_LT(place.Place.right, field.left) << Narrow(place.Caption);
      // A growing label may narrow its field, but not below 60 design pixels, which are 90 at 144
      // dpi.
      EXPECT_GE(field.right - field.left, scale(60)) << Narrow(place.Caption);
    }
    // Guards the loop itself: with no pairs found, the overlap checks above would pass without
    // having run.
    EXPECT_EQ(pairs, 3);
  }
}

}  // namespace
}  // namespace sequora::test
