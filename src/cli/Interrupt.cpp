// Interrupt: Ctrl-C, SIGTERM and SIGHUP while files are being renamed.
#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#endif

namespace sequora {
namespace {

// Set from the handler (another thread on Windows): lock-free atomics only.
std::atomic<int> gStop{0};
std::atomic<bool> gRenaming{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // Before the first rename the system's own handling ends the program.
  if (!gRenaming.load()) return FALSE;
  gStop.store(kSignalInterrupt);
  return TRUE;
}
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// What each signal did before the guard: put back at its end.
struct sigaction gBefore[3];

void OnSignal(int signal) {
  if (!gRenaming.load()) {
    // Nothing to finish yet: ended as the signal would have ended it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  int none = 0;
  gStop.compare_exchange_strong(none, signal);
}
#endif

}  // namespace

TInterruptGuard::TInterruptGuard() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // A call the signal interrupts starts again: the work heeds the stop between its steps.
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < std::size(kSignals); ++k) {
    sigaction(kSignals[k], nullptr, &gBefore[k]);
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (gBefore[k].sa_handler != SIG_IGN) sigaction(kSignals[k], &action, nullptr);
  }
#endif
}

TInterruptGuard::~TInterruptGuard() {
  gRenaming.store(false);
#ifdef _WIN32
  SetConsoleCtrlHandler(OnControl, FALSE);
#else
  for (std::size_t k = 0; k < std::size(kSignals); ++k)
    sigaction(kSignals[k], &gBefore[k], nullptr);
#endif
}

std::function<bool()> TInterruptGuard::StopQuestion() {
  return [] {
    gRenaming.store(true);
    return gStop.load() != 0;
  };
}

int StopSignal() { return gStop.load(); }

void EndBySignal(int signal) {
#ifndef _WIN32
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
#else
  (void)signal;
#endif
}

}  // namespace sequora
