// UndoUnit: the main window's undo of the latest renaming: its entry in the window menus and
// Ctrl+Z on the list, the question before it, the undo as long work, and what it did.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/records/RunsLock.h"
#include "wincomponents/kcCtrls.h"
#include "ui/Window.h"

namespace sequora {

// The window as its undo needs it. The main window gives it; the undo unit knows no more of the
// window than this, so that the window's unit and the undo's do not include each other.
class TUndoWindow {
 public:
  // Told how far long work has come.
  using TProgress = std::function<void(std::size_t done, std::size_t total)>;

  // The window whose window menu holds the entry, and its list, on which Ctrl+Z undoes.
  virtual HWND MenuWindow() const = 0;
  virtual HWND ListView() const = 0;
  // Long work on the rows or their files is under way: nothing else starts meanwhile.
  virtual bool Working() const = 0;
  // Runs `work` as the window's long work, shown as `what` ("Undoing") with the progress it
  // tells; an exception ends the work and goes on to the caller.
  virtual void DoWork(const char* what, const std::function<void(const TProgress&)>& work) = 0;
  // A note in the status bar until the next status refresh.
  virtual void ShowStatusNote(const std::string& text) = 0;

 protected:
  ~TUndoWindow() = default;
};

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
  TUndoUnit(TUndoWindow& window, TkcSystemMenu& systemMenu);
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

  TUndoWindow& window_;
  TkcMenuItem* undo1_ = nullptr;
  ui::TSubclassHook listHook_;
  ui::TSubclassHook formMenuHook_;
  ui::TSubclassHook appMenuHook_;
};

}  // namespace sequora
