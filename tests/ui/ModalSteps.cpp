// ModalSteps: steps a test runs inside the message loop of a modal form, so it can look at and
// work the form while the call that shows it has not returned yet.
#include "ModalSteps.h"

#include <gtest/gtest.h>

namespace sequora::testing {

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

TModalSteps& TModalSteps::Then(std::function<void()> step) {
  steps_.push_back(std::move(step));
  return *this;
}

void TModalSteps::Start(ui::TForm& form) {
  form_ = &form;
  next_ = 0;
  PostMessageW(Handle(), kStep, 0, 0);
}

LRESULT TModalSteps::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto waiting = [this] {
    return form_ && form_->Modal() && form_->ModalResult() == ui::kMrNone;
  };
  switch (msg) {
    case kStep:
      if (next_ >= steps_.size()) return 0;
      steps_[next_++]();
      // The next step; after the last, a last look once what it set off has been handled.
      if (next_ < steps_.size()) {
        PostMessageW(Handle(), kStep, 0, 0);
      } else if (waiting()) {
        PostMessageW(Handle(), kCheck, 0, 0);
      }
      return 0;
    case kCheck:
      if (waiting()) {
        ADD_FAILURE() << "the modal form is still shown after the last step";
        form_->SetModalResult(ui::kMrCancel);
      }
      return 0;
    default: return DefaultMessage(msg, wParam, lParam);
  }
}

}  // namespace sequora::testing
