// DropTarget: an OLE drop target that takes lists of files dropped from the shell onto a window.
#include "ui/DropTarget.h"

#include <shellapi.h>

#include <cstdlib>

#include "base/Utf16.h"
#include "ui/Application.h"

namespace sequora::ui {

namespace {

// Takes lists of files dragged onto a window and hands their paths to the owner's handler.
// DragEnter comes first and settles, for the rest of that drag, whether the data is acceptable,
// which ways the window scrolls and how deep its scrolling edges are. DragOver answers from that
// state and starts or stops a timer, which scrolls the window while the cursor rests near an edge.
// DragLeave or Drop ends the drag and stops the timer, and Drop reads the paths before calling the
// handler.
constexpr UINT kScrollIntervalMs = 100;

FORMATETC FileListFormat() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

std::vector<std::string> DroppedFiles(IDataObject* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  FORMATETC format = FileListFormat();
  TStorageMedium medium;
  if (FAILED(data->GetData(&format, medium.Put())) || medium.Get().tymed != TYMED_HGLOBAL)
    return paths;
  const TGlobalLock locked = LockGlobal(medium.Get().hGlobal);
  if (!locked) return paths;
  auto drop = static_cast<HDROP>(locked.Get().Data);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call gives the length less the terminating null, hence the extra
    // character below: a path of 8 characters gets a buffer of 9, and the resize to 8 drops the
    // null again.
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(got);
    if (!name.empty()) paths.push_back(Narrow(name));
  }
  return paths;
}

TComPtr<TFileDropTarget> TFileDropTarget::Create(HWND window, TDropHandler onDrop) {
  return TComPtr<TFileDropTarget>(new TFileDropTarget(window, std::move(onDrop)));
}

TFileDropTarget::TFileDropTarget(HWND window, TDropHandler onDrop)
    : window_(window), onDrop_(std::move(onDrop)) {
  // The drag image needs the shell's helper; without it the drag simply shows no image.
  CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                   reinterpret_cast<void**>(helper_.Put()));
}

// The timer's identifier is this object's address, which TimerProc turns back into a pointer, so
// the timer must not outlive the object.
TFileDropTarget::~TFileDropTarget() { StopScrollTimer(); }

bool TFileDropTarget::Register() {
  // OLE keeps its own reference to the target until RevokeDragDrop, so a registered target stays
  // alive even when its owner lets go.
  registered_ = SUCCEEDED(RegisterDragDrop(window_, this));
  return registered_;
}

void TFileDropTarget::Revoke() {
  StopScrollTimer();
  if (registered_) RevokeDragDrop(window_);
  registered_ = false;
}

HRESULT TFileDropTarget::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TFileDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG TFileDropTarget::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  // Answers from the local count, since the object may be gone by now.
  return static_cast<ULONG>(left);
}

DWORD TFileDropTarget::EffectFor(DWORD allowed) const {
  // Copy and move allowed together (1 | 2) give copy; move alone gives none, even for a file list.
  return accepted_ && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

HRESULT TFileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  FORMATETC format = FileListFormat();
  // Compared with S_OK because S_FALSE would also pass as a success.
  accepted_ = data && data->QueryGetData(&format) == S_OK;
  LONG style = GetWindowLongW(window_, GWL_STYLE);
  hasHorizontal_ = (style & WS_HSCROLL) != 0;
  hasVertical_ = (style & WS_VSCROLL) != 0;
  margin_ = 11;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0))) {
    LOGFONTW lf{};
    // The edge is one font height deep; lfHeight may be negative, so -16 gives 16. Without a font
    // it stays 11.
    if (GetObjectW(font, sizeof(lf), &lf)) margin_ = std::abs(lf.lfHeight);
  }
  *effect = EffectFor(*effect);
  if (helper_) {
    POINT pt{point.x, point.y};
    helper_->DragEnter(window_, data, &pt, *effect);
  }
  if (accepted_) UpdateScrollTimer(point);
  return S_OK;
}

HRESULT TFileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = EffectFor(*effect);
  if (helper_) {
    POINT pt{point.x, point.y};
    helper_->DragOver(&pt, *effect);
  }
  if (accepted_) UpdateScrollTimer(point);
  return S_OK;
}

HRESULT TFileDropTarget::DragLeave() {
  StopScrollTimer();
  if (helper_) helper_->DragLeave();
  accepted_ = false;
  return S_OK;
}

HRESULT TFileDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  StopScrollTimer();
  // Kept aside because the answer is set to none first, which the early returns below then report.
  DWORD allowed = *effect;
  *effect = DROPEFFECT_NONE;
  if (helper_) {
    POINT pt{point.x, point.y};
    helper_->Drop(data, &pt, EffectFor(allowed));
  }
  if (!accepted_ || !(allowed & DROPEFFECT_COPY)) return S_OK;
  accepted_ = false;
  std::vector<std::string> paths = DroppedFiles(data);
  if (paths.empty()) return S_OK;
  *effect = DROPEFFECT_COPY;
  // The drop is a call from OLE, not a window procedure: errors stop here as in any handler.
  Guarded([&] { onDrop_(std::move(paths)); });
  return S_OK;
}

TFileDropTarget::TScrollStep TFileDropTarget::ScrollStepAt(POINT client) const {
  // With a margin of 11 and a client height of 200, y up to 10 scrolls up, 11 to 188 not at all,
  // and 189 onwards down. Points outside the window count as near the edge they passed.
  RECT rc{};
  GetClientRect(window_, &rc);
  TScrollStep step;
  if (hasVertical_) {
    if (client.y < rc.top + margin_) step.Vertical = -1;
    else if (client.y >= rc.bottom - margin_) step.Vertical = 1;
  }
  if (hasHorizontal_) {
    if (client.x < rc.left + margin_) step.Horizontal = -1;
    else if (client.x >= rc.right - margin_) step.Horizontal = 1;
  }
  return step;
}

void TFileDropTarget::UpdateScrollTimer(POINTL screenPoint) {
  POINT client{screenPoint.x, screenPoint.y};
  ScreenToClient(window_, &client);
  TScrollStep step = ScrollStepAt(client);
  bool wanted = step.Vertical != 0 || step.Horizontal != 0;
  // A running timer is left alone: setting it again would restart its interval, and frequent
  // DragOver calls could keep it from ever firing.
  if (wanted && !timerRunning_) {
    // The timer's identifier is this object, so the callback finds it without a table.
    timerRunning_ = SetTimer(window_, TimerId(), kScrollIntervalMs, TimerProc) != 0;
  } else if (!wanted) {
    StopScrollTimer();
  }
}

void TFileDropTarget::StopScrollTimer() {
  if (!timerRunning_) return;
  KillTimer(window_, TimerId());
  timerRunning_ = false;
}

void TFileDropTarget::ScrollTick() {
  POINT client{};
  // The cursor is read afresh, as ticks come between DragOver calls.
  GetCursorPos(&client);
  ScreenToClient(window_, &client);
  TScrollStep step = ScrollStepAt(client);
  if (step.Vertical == 0 && step.Horizontal == 0) return;
  // The drag image is hidden while the window scrolls and repaints, so that no traces of it are
  // left behind; UpdateWindow paints at once, before the image returns.
  if (helper_) helper_->Show(FALSE);
  if (step.Vertical)
    SendMessageW(window_, WM_VSCROLL, step.Vertical < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  if (step.Horizontal)
    SendMessageW(window_, WM_HSCROLL, step.Horizontal < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
  UpdateWindow(window_);
  if (helper_) helper_->Show(TRUE);
}

void CALLBACK TFileDropTarget::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  Guarded([id] { reinterpret_cast<TFileDropTarget*>(id)->ScrollTick(); });
}

}  // namespace sequora::ui
