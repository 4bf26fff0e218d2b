// ScopeExit: work that runs when a scope ends, however it ends (the cleanup that a
// `catch (...) { cleanup; throw; }` would otherwise repeat beside the normal path).
#pragma once

#include <utility>

namespace sequora {

template <typename F>
class TScopeExit {
 public:
  explicit TScopeExit(F work) : work_(std::move(work)) {}
  ~TScopeExit() { work_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F work_;
};

}  // namespace sequora
