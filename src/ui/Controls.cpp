// Controls: the system's controls as objects that carry their own click and change callbacks,
// and the few helpers every control needs (dpi scaling, fonts, texts).
#include "ui/Controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "base/Utf16.h"
#include "ui/Menu.h"
#include "ui/UiError.h"
#include "ui/Window.h"

namespace sequora::ui {

// Creates and drives the system's child controls and turns their messages into callbacks.
// CreateControl makes the window, ties it to its object and subclasses it; from then on a message
// goes to HandleBaseMessage first and to HandleOwnMessage only if that gave no answer.
// Notification codes arrive in each class's HandleCommand, which calls OnClick or OnChange.
// Controls start with no size, so a Create is followed by SetBounds, or by Realign for the status
// bar. The free functions supply dpi, fonts and text.
int DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up at run time because older Windows versions lack this function; linking to it
  // directly would keep the program from starting there. The static makes the lookup happen once.
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpi && window) {
    if (UINT dpi = getDpi(window)) return static_cast<int>(dpi);
  }
  // The fallback takes the dpi of the whole screen, and 96 when even that cannot be had, so
  // callers get a positive number.
  const TWindowDcHandle screen = GetWindowDc(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.Get().Dc, LOGPIXELSY) : 96;
  return dpi > 0 ? dpi : 96;
}

TFontHandle CreateUiFont(const wchar_t* face, int designHeight, const TScaler& scale, int weight) {
  LOGFONTW lf{};
  // A positive height asks for the height of the whole character cell; a negative one would mean
  // the characters without their internal leading and give a larger font.
  lf.lfHeight = scale(designHeight);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator when a
  // long name is cut.
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return TFontHandle(CreateFontIndirectW(&lf));
}

int TextWidth(HFONT font, const std::wstring& text) {
  const TWindowDcHandle screen = GetWindowDc(nullptr);
  if (!screen) return 0;
  const TSelection selected = SelectInto(screen.Get().Dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(screen.Get().Dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

std::string GetText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The reported length may be more than the text really has, so the string is cut to the count
  // actually copied, or to nothing on failure.
  int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return Narrow(text);
}

// Equal text is not set again, which spares a repaint and, for an edit field, an EN_CHANGE that
// would run OnChange.
void SetText(HWND window, const std::string& text) {
  if (GetText(window) != text) SetWindowTextW(window, Widen(text).c_str());
}

// ---- TControl ----

TControl::~TControl() {
  // The handle alone is not enough: the window must still exist and still name this object as its
  // role before it is destroyed here.
  if (handle_ && IsWindow(handle_) && FromHandle(handle_) == this) {
    // The object goes before its window: the window must not call back into it.
    SetControlRole(handle_, nullptr);
    DestroyWindow(handle_);
  }
}

// Null when the window has no role, or one that is not a TControl.
TControl* TControl::FromHandle(HWND window) {
  return dynamic_cast<TControl*>(TControlRole::Of(window));
}

HWND TControl::CreateControl(const wchar_t* className, const std::wstring& text, DWORD style,
                             DWORD exStyle, HWND parent, int id, HFONT font) {
  HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  // Must directly follow the creation call, before another system call can replace the last error.
  // handle_ is not yet set, so the destructor has no window to destroy.
  if (!hwnd) ThrowLastError("Cannot create a control");
  if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // A new child goes to the top of the Z order; the tab order is the Z order, so each control
  // goes behind those made before it.
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Set before the subclassing, since the message handlers work on handle_.
  handle_ = hwnd;
  AttachPart(hwnd);
  Subclass(hwnd, [this](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) -> TAnswer {
    // The last message a window gets. Dropping the role and the handle here covers the case where
    // the parent destroys the window before the object goes.
    if (msg == WM_NCDESTROY) {
      SetControlRole(window, nullptr);
      if (window == handle_) handle_ = nullptr;
      return std::nullopt;
    }
    if (const TAnswer answer = HandleBaseMessage(msg, wParam, lParam)) return answer;
    return HandleOwnMessage(msg, wParam, lParam);
  });
  return hwnd;
}

void TControl::AttachPart(HWND part) { SetControlRole(part, this); }

// An empty answer means "not handled here" and passes the message on to HandleOwnMessage; a value
// ends it.
TAnswer TControl::HandleBaseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS: {
      // The system control takes the focus first; then its form learns where the focus is.
      const LRESULT result = DefSubclassProc(handle_, msg, wParam, lParam);
      if (TFormRole* form = TFormRole::Of(handle_)) form->ControlFocused(handle_);
      return result;
    }
    case WM_CONTEXTMENU: {
      if (!popupMenu_) return std::nullopt;
      // The coordinates are read as signed: a screen to the left of or above the main one has
      // negative positions.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (at.x == -1 && at.y == -1) {
        // From the keyboard: near the control's top left corner.
        RECT r{};
        GetWindowRect(handle_, &r);
        TScaler scale{DpiOf(handle_)};
        at = POINT{r.left + scale(8), r.top + scale(8)};
      }
      // Taking the focus first sends WM_SETFOCUS, so the form knows the current control before a
      // menu entry runs.
      SetFocus(handle_);
      popupMenu_->Popup(GetAncestor(handle_, GA_ROOT), at);
      return 0;
    }
    case WM_KEYDOWN:
      if (popupMenu_ && popupMenu_->RunShortcut(static_cast<UINT>(wParam))) return 0;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// MoveWindow wants a size, not the right and bottom edges: a place of (10, 20, 110, 45) becomes
// 100 by 25 at (10, 20).
void TControl::SetBounds(const RECT& place) {
  MoveWindow(handle_, place.left, place.top, place.right - place.left, place.bottom - place.top,
             TRUE);
}

// ---- TButton ----

void TButton::Create(HWND parent, int id, const std::wstring& caption, HFONT font) {
  CreateControl(WC_BUTTONW, caption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, parent, id, font);
}

void TButton::Click() {
  if (Enabled()) Pressed();
}

// ModalResult is read after OnClick, so the handler can still change it, for instance to 0 to keep
// the form from being given a result.
void TButton::Pressed() {
  if (OnClick) OnClick();
  if (ModalResult == 0) return;
  if (TFormRole* form = TFormRole::Of(Handle())) form->SetModalResult(ModalResult);
}

// The button keeps only the handle of the image list and does not own it, so the list must outlive
// the button.
void TButton::SetGlyphs(HIMAGELIST glyphs, int leftMargin) {
  if (!glyphs) return;
  BUTTON_IMAGELIST images{glyphs, RECT{leftMargin, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}

void TButton::HandleCommand(int code) {
  if (code == BN_CLICKED) Pressed();
}

// ---- TCheckBox ----

void TCheckBox::Create(HWND parent, int id, const std::wstring& caption, HFONT font,
                       bool allowGrayed) {
  allowGrayed_ = allowGrayed;
  // The three-state box steps its states itself: the system's own order differs.
  CreateControl(WC_BUTTONW, caption,
                WS_VISIBLE | WS_TABSTOP | (allowGrayed ? BS_3STATE : BS_AUTOCHECKBOX), 0, parent,
                id, font);
}

TCheckState TCheckBox::State() const {
  switch (Button_GetCheck(Handle())) {
    case BST_CHECKED: return TCheckState::Checked;
    case BST_INDETERMINATE: return TCheckState::Grayed;
    default: return TCheckState::Unchecked;
  }
}

// OnClick also runs when code changes the state, but not when the state is already the one asked
// for.
void TCheckBox::SetState(TCheckState state) {
  if (State() == state) return;
  Button_SetCheck(Handle(), state == TCheckState::Checked  ? BST_CHECKED
                            : state == TCheckState::Grayed ? BST_INDETERMINATE
                                                           : BST_UNCHECKED);
  if (OnClick) OnClick();
}

void TCheckBox::HandleCommand(int code) {
  if (code != BN_CLICKED) return;
  // BS_3STATE does not change its own mark, so the next state is set here: unchecked, grayed,
  // checked, unchecked. SetState runs OnClick, hence the return before the call below. The
  // two-state box has already been switched by the system and needs only the callback.
  if (allowGrayed_) {
    switch (State()) {
      case TCheckState::Unchecked: SetState(TCheckState::Grayed); break;
      case TCheckState::Grayed: SetState(TCheckState::Checked); break;
      case TCheckState::Checked: SetState(TCheckState::Unchecked); break;
    }
    return;
  }
  if (OnClick) OnClick();
}

// ---- TEdit, TLabel, TGroupBox ----

void TEdit::Create(HWND parent, int id, const std::string& text, HFONT font) {
  // Made with its text, so no change reaches a parent that is still being built.
  CreateControl(WC_EDITW, Widen(text), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                parent, id, font);
}

void TEdit::HandleCommand(int code) {
  // The system sends EN_CHANGE for text set by code too, so OnChange is not proof of typing.
  if (code == EN_CHANGE && OnChange) OnChange();
}

void TLabel::Create(HWND parent, const std::wstring& caption, HFONT font) {
  CreateControl(WC_STATICW, caption, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, parent, -1, font);
}

void TGroupBox::Create(HWND parent, HFONT font) {
  // Clips the fields above it in Z order, so painting the frame never covers a field.
  CreateControl(WC_BUTTONW, L"", WS_VISIBLE | BS_GROUPBOX | WS_CLIPSIBLINGS, 0, parent, -1, font);
}

// ---- TStatusBar ----

void TStatusBar::Create(HWND parent, int id) {
  CreateControl(STATUSCLASSNAMEW, L"", WS_VISIBLE | SBARS_SIZEGRIP, 0, parent, id, nullptr);
}

// Each number is a panel's right edge in pixels, not its width; -1 runs to the bar's end. {200,
// -1} makes a panel of 200 pixels and one for the rest.
void TStatusBar::SetPanels(std::initializer_list<int> rightEdges) {
  std::vector<int> edges(rightEdges);
  SendMessageW(Handle(), SB_SETPARTS, static_cast<WPARAM>(edges.size()),
               reinterpret_cast<LPARAM>(edges.data()));
}

void TStatusBar::SetPanelText(int panel, const std::string& text) {
  // The widened text is a temporary that lives until SendMessageW returns, so this must not become
  // a posted message.
  SendMessageW(Handle(), SB_SETTEXTW, static_cast<WPARAM>(panel),
               reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

// WM_SIZE makes the bar place itself along its parent's bottom edge. The returned height lets the
// caller keep that strip free, so call this before laying out what lies above.
int TStatusBar::Realign() {
  SendMessageW(Handle(), WM_SIZE, 0, 0);
  RECT r{};
  GetWindowRect(Handle(), &r);
  return r.bottom - r.top;
}

}  // namespace sequora::ui
