// WindowRoles: the parts windows of ours play, kept as window properties.
#include "ui/WindowRoles.h"

namespace sequora::ui {

namespace {

// Stores form and control roles as window properties under two separate names, so that one window
// can carry both and either is found again from a bare handle.
constexpr wchar_t kFormProperty[] = L"Sequora.Form";
constexpr wchar_t kControlProperty[] = L"Sequora.Control";

void SetProperty(HWND window, const wchar_t* name, void* value) {
  if (!window) return;
  if (value) {
    SetPropW(window, name, value);
  } else {
    RemovePropW(window, name);
  }
}

}  // namespace

TFormRole* TFormRole::Of(HWND window) {
  if (!window) return nullptr;
  // Climbs to the root window before asking, so the handle of a control deep inside a form leads
  // to that form.
  return static_cast<TFormRole*>(GetPropW(GetAncestor(window, GA_ROOT), kFormProperty));
}

TControlRole* TControlRole::Of(HWND window) {
  return window ? static_cast<TControlRole*>(GetPropW(window, kControlProperty)) : nullptr;
}

void SetFormRole(HWND window, TFormRole* form) { SetProperty(window, kFormProperty, form); }

void SetControlRole(HWND window, TControlRole* control) {
  SetProperty(window, kControlProperty, control);
}

}  // namespace sequora::ui
