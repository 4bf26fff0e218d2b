// Window: the base of our own windows, with the one window-procedure trampoline that decodes the
// messages every window shares, and the subclassing of system controls.
#include "ui/Window.h"

#include <commctrl.h>

#include <memory>

#include "ui/Application.h"
#include "ui/UiError.h"
#include "ui/WindowRoles.h"

namespace sequora::ui {

// One subclassing of a window: its handler, and who frees it.
struct TSubclassHook::TState {
  TSubclassHandler Handler;
  HWND Window = nullptr;       // null once the window has gone
  UINT_PTR Id = 0;             // each subclassing has an id of its own: a window may have several
  bool OwnedByWindow = false;  // freed at WM_NCDESTROY; else by its TSubclassHook
};

namespace {

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR data) {
  auto* state = reinterpret_cast<TSubclassHook::TState*>(data);
  if (msg == WM_NCDESTROY) {
    // The handler sees this last message too, but its answer is ignored: the message always goes
    // on down the chain.
    Guarded([&] { state->Handler(hwnd, msg, wParam, lParam); });
    // The subclassing comes off before the state may be deleted, so no later message arrives with
    // a pointer to freed memory.
    RemoveWindowSubclass(hwnd, SubclassProc, id);
    // Tells a TSubclassHook that still holds this state that there is no window left to unhook.
    state->Window = nullptr;
    if (state->OwnedByWindow) delete state;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  return Guarded(
      [&]() -> LRESULT {
        // An empty answer passes the message on to the next subclass and finally to the window's
        // own procedure.
        if (const TAnswer answer = state->Handler(hwnd, msg, wParam, lParam)) return *answer;
        return DefSubclassProc(hwnd, msg, wParam, lParam);
      },
      LRESULT{0});
}

bool InstallSubclass(HWND window, TSubclassHook::TState& state) {
  static UINT_PTR nextId = 1;
  // The system tells subclassings apart by procedure and id. As all share SubclassProc, a repeated
  // id on one window would replace the earlier state instead of adding a second.
  const UINT_PTR id = nextId++;
  // The window keeps the state's bare address, so the state must neither move nor be freed while
  // the subclassing lasts. That is why callers hold it in a unique_ptr.
  if (!window || !SetWindowSubclass(window, SubclassProc, id, reinterpret_cast<DWORD_PTR>(&state)))
    return false;
  state.Window = window;
  state.Id = id;
  return true;
}

}  // namespace

TWindow::~TWindow() {
  // The handle is null here when the window was destroyed first, because Trampoline released it at
  // WM_NCDESTROY.
  if (HWND hwnd = handle_.Get()) {
    // The object goes first: unbind so late messages during destruction reach no dead object.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    SetFormRole(hwnd, nullptr);
  }
}

TWindow* TWindow::FromHandle(HWND window) {
  // The user data is a TWindow pointer only in windows of our own classes; others may keep
  // anything there. The class's procedure is compared, not the window's, since subclassing
  // replaces the latter.
  if (!window || reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)) != Trampoline)
    return nullptr;
  return reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWindow::CreateHandle(const TCreateParams& params) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // The class is registered on first use and then shared, so later windows with the same class
  // name get the first one's background.
  if (!GetClassInfoExW(instance, params.ClassName, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Trampoline;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = params.Background;
    wc.lpszClassName = params.ClassName;
    if (!RegisterClassExW(&wc)) ThrowLastError("Cannot register a window class");
  }
  const RECT& r = params.Place;
  // `this` travels as the creation parameter, from which Trampoline binds the object at
  // WM_NCCREATE.
  HWND hwnd = CreateWindowExW(params.ExStyle, params.ClassName, params.Caption.c_str(),
                              params.Style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              params.Parent, nullptr, instance, this);
  if (!hwnd) ThrowLastError("Cannot create a window");
  // Trampoline has normally stored this handle during creation, and then nothing is left to do.
  if (handle_.Get() != hwnd) handle_.Reset(hwnd);
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lParam);
      // With no control handle the command comes from a menu or an accelerator, and the low word
      // is its id. For a control, the high word is the notification code.
      if (!from) {
        OnCommand(LOWORD(wParam));
        return 0;
      }
      if (TControlRole* control = TControlRole::Of(from)) {
        control->HandleCommand(HIWORD(wParam));
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      if (TControlRole* control = TControlRole::Of(header.hwndFrom)) {
        // An empty answer falls through to the default handling.
        if (const TAnswer answer = control->HandleNotify(header)) return *answer;
      }
      break;
    }
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    default: break;
  }
  return DefaultMessage(msg, wParam, lParam);
}

LRESULT TWindow::DefaultMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(handle_.Get(), msg, wParam, lParam);
}

LRESULT CALLBACK TWindow::Trampoline(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<TWindow*>(create->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Handle() must answer inside WM_CREATE already.
    self->handle_.Reset(hwnd);
    if (auto* form = dynamic_cast<TFormRole*>(self)) SetFormRole(hwnd, form);
  }
  auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // No object is bound before WM_NCCREATE, nor once the destructor or WM_NCDESTROY has cleared the
  // pointer; such messages get the system's handling.
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Ends the binding here, so HandleMessage does not receive WM_NCDESTROY. The object itself lives
  // on with a null handle.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    SetFormRole(hwnd, nullptr);
    self->handle_.Release();  // the window is going already; nothing left to destroy
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return Guarded([&] { return self->HandleMessage(msg, wParam, lParam); }, LRESULT{0});
}

void Subclass(HWND window, TSubclassHandler handler) {
  auto state = std::make_unique<TSubclassHook::TState>();
  state->Handler = std::move(handler);
  state->OwnedByWindow = true;
  // If this throws, the unique_ptr still owns the state and frees it.
  if (!InstallSubclass(window, *state)) ThrowLastError("Cannot subclass a window");
  state.release();  // the window frees it when it goes
}

TSubclassHook::TSubclassHook() = default;
TSubclassHook::~TSubclassHook() { Remove(); }

// Drops any earlier subclassing first, so a hook serves one window at a time. On failure the new
// handler is freed and the hook stays empty.
bool TSubclassHook::Install(HWND window, TSubclassHandler handler) {
  Remove();
  auto state = std::make_unique<TState>();
  state->Handler = std::move(handler);
  if (!InstallSubclass(window, *state)) return false;
  state_ = std::move(state);
  return true;
}

void TSubclassHook::Remove() {
  if (!state_) return;
  // A null Window means SubclassProc already removed the subclassing at WM_NCDESTROY. For a live
  // window it must come off before the state is freed on the next line.
  if (state_->Window) RemoveWindowSubclass(state_->Window, SubclassProc, state_->Id);
  state_.reset();
}

// Turns false once the window has gone, even though the state is kept until Remove.
bool TSubclassHook::Installed() const { return state_ && state_->Window; }

}  // namespace sequora::ui
