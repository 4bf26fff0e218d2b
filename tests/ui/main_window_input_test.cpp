// The main window's fields and keys: the spin edits' typing, stepping and clamping, Ins and the
// open dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include "platform/win32/Utf16.h"
#include "ui/Controls.h"

namespace sequora::testing {
namespace {

using Strings = std::vector<std::string>;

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
  const Case cases[] = {{L'a', false}, {L'Z', false}, {L' ', false}, {L'\r', false},
                        {L'5', true},  {L'-', true},  {L'+', true},  {L'\b', true}};
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "char " << static_cast<int>(c.typed));
    ui::SetText(form.EditStart(), "12");
    SetFocus(form.EditStart());
    SendMessageW(form.EditStart(), EM_SETSEL, 2, 2);
    beeps_ = 0;
    TypeChars(form.EditStart(), std::wstring(1, c.typed));
    EXPECT_EQ(beeps_, c.accepted ? 0 : 1);
    EXPECT_EQ(ui::GetText(form.EditStart()) != "12", c.accepted);
  }
  EXPECT_EQ(form.FileList().Options.StartAt, "1");  // the last case: a backspace
}

TEST_F(MainWindowTest, LeavingASpinFieldPullsNumbersIntoRange) {
  struct Case {
    Field field;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {Field::Zero, "25", "10"},   {Field::Zero, "-3", "0"},      {Field::Zero, "7", "7"},
      {Field::Start, "-", "-"},    {Field::Start, "-5", "0"},     {Field::Start, "1.5", "1.5"},
      {Field::Count, "99999999999", "2147483647"},                {Field::Count, "+4", "+4"},
  };
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND field = FieldOf(form, c.field);
    SetFocus(field);
    ui::SetText(field, c.text);
    SetFocus(form.EditBase());
    EXPECT_EQ(ui::GetText(field), c.shown);
  }
  EXPECT_EQ(form.FileList().Options.ZeroPad, "7");
}

TEST_F(MainWindowTest, ArrowsStepSpinFieldsWithinTheRange) {
  struct Case {
    Field field;
    const char* text;
    UINT key;
    const char* shown;
  };
  const Case cases[] = {
      {Field::Zero, "3", VK_UP, "4"},     {Field::Zero, "10", VK_UP, "10"},
      {Field::Zero, "3", VK_DOWN, "2"},   {Field::Start, "0", VK_DOWN, "0"},
      {Field::Start, "x", VK_UP, "1"},    {Field::Zero, "25", VK_DOWN, "10"},
      {Field::Count, "2147483647", VK_UP, "2147483647"},
  };
  TMainForm& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " key " << c.key);
    HWND field = FieldOf(form, c.field);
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
  LPARAM upper = MAKELPARAM(r.right / 2, r.bottom / 4);
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, upper);
  SendMessageW(spin, WM_LBUTTONUP, 0, upper);
  PumpPending();
  EXPECT_EQ(ui::GetText(form.EditStart()), "1");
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
  effect = DROPEFFECT_COPY;
  form.DropFileTarget()->Drop(data, 0, POINTL{0, 0}, &effect);
  data->Release();
  EXPECT_EQ(ui::GetText(form.EditOf()), "1");
  EXPECT_EQ(Column(form.ListView(), 1), (Strings{"00EditBase.txt"}));
}

// Ins in the list opens the open dialog; the dialog is answered from a timer inside its loop.
struct DialogScript {
  std::wstring fileName;  // empty: cancel
  bool seen = false;
};
DialogScript* gScript = nullptr;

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
  if (!dialog || !gScript) return;
  KillTimer(nullptr, timer);
  gScript->seen = true;
  if (gScript->fileName.empty()) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The file name box of the explorer-style dialog: a combo box (cmb13) or an edit (edt1).
  HWND box = GetDlgItem(dialog, 0x47C);
  if (!box) box = GetDlgItem(dialog, 0x480);
  SetWindowTextW(box, gScript->fileName.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

TEST_F(MainWindowTest, InsOpensTheDialogAndAddsWhatIsConfirmed) {
  struct Case {
    const char* what;
    bool confirm;
    Strings rows;
  };
  const Case cases[] = {{"cancelled", false, {"old.txt"}}, {"confirmed", true, {"new.txt", "old.txt"}}};
  Strings paths = MakeFiles({"old.txt", "new.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_.reset();
    TMainForm& form = Open({paths[0]});
    DialogScript script{c.confirm ? Widen(paths[1]) : L""};
    gScript = &script;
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

}  // namespace
}  // namespace sequora::testing
