// DropTarget: an OLE drop target that takes lists of files dropped from the shell onto a window.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "base/WinHandles.h"

namespace sequora::ui {

// The paths of a CF_HDROP data object, in the source's order; empty when it offers none.
std::vector<std::string> DroppedFiles(IDataObject* data);

// Accepts only the shell's file list and always answers copy (never move), so the source keeps
// its files. Shows the drag image when the system has the helper for it and scrolls the window
// while the cursor stays near its edges. Created with one reference, held by its owner.
class TFileDropTarget final : public IDropTarget {
 public:
  // The handler owns the paths: a long list can be let go as soon as it has been read.
  using TDropHandler = std::function<void(std::vector<std::string> paths)>;

  static TComPtr<TFileDropTarget> Create(HWND window, TDropHandler onDrop);

  // RegisterDragDrop; false when the system refuses (then the window takes no drops).
  bool Register();
  void Revoke();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

  // The scroll step the timer would take for a cursor at `client` now; exposed for tests.
  struct TScrollStep {
    int Vertical = 0;    // -1 up, +1 down
    int Horizontal = 0;  // -1 left, +1 right
  };
  TScrollStep ScrollStepAt(POINT client) const;
  bool ScrollTimerRunning() const { return timerRunning_; }

 private:
  TFileDropTarget(HWND window, TDropHandler onDrop);
  ~TFileDropTarget();

  DWORD EffectFor(DWORD allowed) const;
  void UpdateScrollTimer(POINTL screenPoint);
  void StopScrollTimer();
  void ScrollTick();
  UINT_PTR TimerId() const { return reinterpret_cast<UINT_PTR>(this); }
  static void CALLBACK TimerProc(HWND window, UINT msg, UINT_PTR id, DWORD time);

  LONG refs_ = 1;
  HWND window_;
  TDropHandler onDrop_;
  bool registered_ = false;
  bool accepted_ = false;
  bool hasHorizontal_ = false;
  bool hasVertical_ = false;
  int margin_ = 11;
  bool timerRunning_ = false;
  TComPtr<IDropTargetHelper> helper_;
};

}  // namespace sequora::ui
