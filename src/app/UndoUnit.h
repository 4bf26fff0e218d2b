// UndoUnit: the main window's undo of the latest renaming: its entry in the window menus and
// Ctrl+Z on the list, the question before it, the undo as long work, and what it did.
#pragma once

#include <windows.h>

#include <string_view>

#include "core/records/RunsLock.h"
#include "wincomponents/kcCtrls.h"
#include "ui/Window.h"

namespace sequora {

class TMainForm;

// Another run or undo of ours holds the runs folder. The window has no thread to wait on, and
// a window that waits in its own thread neither paints nor can be told to stop: it says what is
// under way and asks. True when the user asks to try again (once the other has ended), false to
// leave it; `action` is what was asked for ("rename the files", "undo the renaming").
bool AskToTryAgain(const TRunsBusy& busy, std::string_view action);

// Takes back the newest recorded run that is not undone yet, the window's or sequora-cli's,
// through the same core as `sequora-cli --undo`; each undo takes back the run before the last
// one it took back. Nothing in the list changes.
class TUndoUnit {
 public:
  // Appends a separator and the entry to the component's items, before the component is
  // loaded, and listens to the list's keys and to the window menus as they open.
  TUndoUnit(TMainForm& form, TkcSystemMenu& systemMenu);
  TUndoUnit(const TUndoUnit&) = delete;
  TUndoUnit& operator=(const TUndoUnit&) = delete;

  const TkcMenuItem& Undo1() const { return *undo1_; }

  // Enables the entry exactly when there is a run to take back (or when the runs folder cannot
  // be looked at: choosing the entry then says why).
  void UpdateEntry();
  // Asks, then undoes and tells what the undo did. With nothing to undo it says so.
  void Undo1Click();

 private:
  void SetEntryEnabled(bool enabled);
  // Ctrl+Z while the list has the focus.
  bool ListViewKey(UINT msg, WPARAM key);

  TMainForm& form_;
  TkcMenuItem* undo1_ = nullptr;
  ui::TSubclassHook listHook_;
  ui::TSubclassHook formMenuHook_;
  ui::TSubclassHook appMenuHook_;
};

}  // namespace sequora
