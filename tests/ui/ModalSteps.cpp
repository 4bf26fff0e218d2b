// ModalSteps: steps a test runs inside the message loop of a modal form, so it can look at and
// work the form while the call that shows it has not returned yet.
#include "ModalSteps.h"

#include <gtest/gtest.h>

#include <exception>

namespace sequora::test {

namespace {
constexpr UINT kStep = WM_APP;
constexpr UINT kCheck = WM_APP + 1;
}  // namespace

TModalSteps::TModalSteps() {
  TCreateParams params;
  params.ClassName = L"SequoraModalSteps";
  params.Parent = HWND_MESSAGE;
  CreateHandle(params);
}

TModalSteps::~TModalSteps() {
  if (eachShowing_) ui::TForm::ModalShownHook = nullptr;
}

TModalSteps& TModalSteps::Then(std::function<void()> step) {
  steps_.push_back(std::move(step));
  return *this;
}

void TModalSteps::Start(ui::TForm& form) {
  form_ = &form;
  next_ = 0;
  PostMessageW(Handle(), kStep, 0, 0);
}

void TModalSteps::StartForEachShowing() {
  eachShowing_ = true;
  next_ = 0;
  ui::TForm::ModalShownHook = [this](ui::TForm& form) {
    // Such a form may be gone before a late message comes: it is found again by its window.
    formWindow_ = form.Handle();
    if (next_ < steps_.size()) {
      PostMessageW(Handle(), kStep, 0, 0);
    } else {
      ADD_FAILURE() << "a modal form is shown after the last step";
      PostMessageW(Handle(), kCheck, 0, 0);
    }
  };
}

ui::TForm* TModalSteps::Shown() const { return ui::TForm::OfWindow(formWindow_); }

LRESULT TModalSteps::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  ui::TForm* const form = eachShowing_ ? ui::TForm::OfWindow(formWindow_) : form_;
  const auto waiting = [form] {
    return form && form->Modal() && form->ModalResult() == ui::kMrNone;
  };
  switch (msg) {
    case kStep:
      if (next_ >= steps_.size()) return 0;
      // A step that throws fails the test; the form is then looked at as after any step.
      try {
        steps_[next_++]();
      } catch (const std::exception& error) {
        ADD_FAILURE() << "a step threw: " << error.what();
      }
      // The next step (in its own showing, when each has one); after the last, a last look once
      // what it set off has been handled.
      if (next_ < steps_.size() && !eachShowing_) {
        PostMessageW(Handle(), kStep, 0, 0);
      } else if (waiting()) {
        PostMessageW(Handle(), kCheck, 0, 0);
      }
      return 0;
    case kCheck:
      if (waiting()) {
        ADD_FAILURE() << "the modal form is still shown after the last step";
        form->SetModalResult(ui::kMrCancel);
      }
      return 0;
    default: return DefaultMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::test
