// MessageForm: a small modal box of the program's own that tells the user something or asks a
// question: a picture, a text and OK, or OK and Cancel.
#pragma once

#include <windows.h>

#include <string>

#include "base/WinHandles.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Image.h"

namespace sequora {

enum class TMessageKind { Question, Information, Warning };

// Sized to its text (wrapped at a width that suits a dialog), centred on the screen, owned by
// the application's main window. OK is the default button; with Cancel, Esc and the close box
// answer Cancel, without it they close the box as OK does.
class TMessageForm : public ui::TForm {
 public:
  TMessageForm(TMessageKind kind, const std::string& text, bool withCancel);

  TMessageKind Kind() const { return kind_; }
  const std::string& Text() const { return text_; }
  HWND Message() const { return message_.Handle(); }
  HWND Picture() const { return picture_.Handle(); }
  HWND OkBtn() const { return okBtn_.Handle(); }
  // Null for a box without Cancel.
  HWND CancelBtn() const { return cancelBtn_.Handle(); }

 protected:
  void OnCommand(int id) override;

 private:
  void CreateControls();

  TMessageKind kind_;
  std::string text_;
  bool withCancel_;
  ui::TScaler scale_;
  TFontHandle font_;
  TImageListHandle okGlyphs_;
  TImageListHandle cancelGlyphs_;
  ui::TImage picture_;
  ui::TLabel message_;
  ui::TButton okBtn_;
  ui::TButton cancelBtn_;
};

// Asks with a question box; true when the user answers OK.
bool AskOkCancel(const std::string& text);
// Tells with a box that has OK alone.
void Tell(TMessageKind kind, const std::string& text);

}  // namespace sequora
