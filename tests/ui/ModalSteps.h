// ModalSteps: steps a test runs inside the message loop of a modal form, so it can look at and
// work the form while the call that shows it has not returned yet.
#pragma once

#include <functional>
#include <vector>

#include "ui/Form.h"
#include "ui/Window.h"

namespace sequora::test {

// Each step is a message posted to a hidden window and handled by the loop running then; each
// step posts the next. When what the last step set off has been handled and the form still
// waits for a result, the test fails and the form is closed as by Cancel, so a failing test
// never waits for ever.
class TModalSteps : public ui::TWindow {
 public:
  TModalSteps();
  ~TModalSteps() override;

  TModalSteps& Then(std::function<void()> step);
  // Posts the first step; call it right before the form is shown.
  void Start(ui::TForm& form);
  // For forms made and shown one after another by the code under test (a question, then a
  // report): each step runs in a showing of its own, the first step in the next form shown
  // modally, the second in the one after, and so on. A form shown when no step is left fails
  // the test and is closed as by Cancel.
  void StartForEachShowing();
  // The form whose showing runs the step now (after StartForEachShowing); null when none does.
  ui::TForm* Shown() const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<std::function<void()>> steps_;
  ui::TForm* form_ = nullptr;
  std::size_t next_ = 0;
  bool eachShowing_ = false;
  HWND formWindow_ = nullptr;
};

}  // namespace sequora::test
