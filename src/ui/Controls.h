// Controls: the system's controls as objects that carry their own click and change callbacks,
// and the few helpers every control needs (dpi scaling, fonts, texts).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/WinHandles.h"
#include "ui/WindowRoles.h"

namespace sequora::ui {

class TPopupMenu;

// Design pixels (96 dpi) to the screen's pixels.
struct TScaler {
  int Dpi = 96;
  int operator()(int designPixels) const { return MulDiv(designPixels, Dpi, 96); }
};

// The dpi of the window's screen (GetDpiForWindow where the system has it, else LOGPIXELSY).
int DpiOf(HWND window);

// A font of the given face and height in design pixels (negative: character height), scaled.
TFontHandle CreateUiFont(const wchar_t* face, int designHeight, const TScaler& scale,
                         int weight = FW_NORMAL);

// The width in pixels of `text` drawn in `font`.
int TextWidth(HFONT font, const std::wstring& text);

std::string GetText(HWND window);
// Sets the text only when it differs: the system raises a change even for the same text.
void SetText(HWND window, const std::string& text);

// A rectangle from left, top, width and height.
inline RECT Place(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

// A child control of a system class, owned by the object. The window belongs to its parent and
// goes with it; the object must outlive it or be destroyed first (it then lets go of the window).
// The parent's TWindow hands the control's WM_COMMAND and WM_NOTIFY to HandleCommand and
// HandleNotify. A control with a popup menu shows it on a right click (or the menu key) and
// runs the menu's shortcuts while it has the focus.
class TControl : public TControlRole {
 public:
  TControl() = default;
  virtual ~TControl();

  HWND Handle() const { return handle_; }
  // The object of a control window (or of a part of one, such as a spin edit's arrows).
  static TControl* FromHandle(HWND window);

  void HandleCommand(int code) override {}
  TAnswer HandleNotify(NMHDR& header) override { return std::nullopt; }

  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  void SetBounds(const RECT& place);
  bool Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
  void SetEnabled(bool enabled) { EnableWindow(handle_, enabled); }

 protected:
  // Creates the system control and makes it this object's.
  HWND CreateControl(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                     HWND parent, int id, HFONT font);
  // Routes another window's notifications (a part of this control) to this object too.
  void AttachPart(HWND part);
  // The control's own messages, before the system control sees them; the answer when handled.
  virtual TAnswer HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return std::nullopt; }

 private:
  TAnswer HandleBaseMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
};

// A push button.
class TButton : public TControl {
 public:
  std::function<void()> OnClick;
  // Set on the button's form after OnClick whenever the button is pressed; none when 0.
  int ModalResult = 0;

  void Create(HWND parent, int id, const std::wstring& caption, HFONT font);
  // Presses the button as Enter or a click does: runs OnClick when it is enabled.
  void Click();
  // The button's picture: an image list with one image per button state.
  void SetGlyphs(HIMAGELIST glyphs, int leftMargin);

  void HandleCommand(int code) override;

 private:
  void Pressed();
};

enum class TCheckState { Unchecked, Checked, Grayed };

// A check box; with `allowGrayed` a three-state box whose click steps unchecked, grayed,
// checked, unchecked. OnClick runs whenever the state changes, by the user or by SetState.
class TCheckBox : public TControl {
 public:
  std::function<void()> OnClick;

  void Create(HWND parent, int id, const std::wstring& caption, HFONT font, bool allowGrayed);
  TCheckState State() const;
  void SetState(TCheckState state);

  void HandleCommand(int code) override;

 private:
  bool allowGrayed_ = false;
};

// A single-line edit. OnChange runs whenever its text really changes.
class TEdit : public TControl {
 public:
  std::function<void()> OnChange;

  void Create(HWND parent, int id, const std::string& text, HFONT font);
  std::string Text() const { return GetText(Handle()); }
  void SetText(const std::string& text) { ui::SetText(Handle(), text); }

  void HandleCommand(int code) override;
};

// A text label, and a frame drawn around a group of controls.
class TLabel : public TControl {
 public:
  void Create(HWND parent, const std::wstring& caption, HFONT font);
};
class TGroupBox : public TControl {
 public:
  void Create(HWND parent, HFONT font);
};

// A status bar of panels at the bottom of its parent, with a size grip.
class TStatusBar : public TControl {
 public:
  void Create(HWND parent, int id);
  // The right edges of the panels; -1 reaches the bar's right edge.
  void SetPanels(std::initializer_list<int> rightEdges);
  void SetPanelText(int panel, const std::string& text);
  // Takes its place at the bottom of the parent again; its height.
  int Realign();
};

}  // namespace sequora::ui
