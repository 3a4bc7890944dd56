/*
 * Keeps a list of restore functions and runs it, last added first, on normal exit, on
 * std::terminate and on a set of fatal signals. The first registration hooks all three ways out.
 * One ending can pass through two hooks, as std::terminate leads to abort and its SIGABRT, so a
 * step can be called more than once.
 */
#include "platform/restore_paths.h"

#include <csignal>
#include <cstdlib>
#include <exception>

namespace wmbls {
namespace {

constexpr int kMaxSteps = 8;
void (*steps[kMaxSteps])() = {};
volatile std::sig_atomic_t stepCount = 0;

constexpr int kFatalSignals[] = {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGBUS};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction previousFatal[kFatalCount];
std::terminate_handler previousTerminate = nullptr;

void RunSteps() {
  for (int i = stepCount - 1; i >= 0; --i) steps[i]();
}

extern "C" void OnFatalSignal(int signal) {
  RunSteps();
  // Hand the signal on to whoever had it before (the default: die).
  for (int i = 0; i < kFatalCount; ++i)
    if (kFatalSignals[i] == signal) sigaction(signal, &previousFatal[i], nullptr);
  // The signal is blocked while its own handler runs, so this one is delivered after the return,
  // to the handler just put back.
  raise(signal);
}

extern "C" void RunStepsAtExit() { RunSteps(); }

void OnTerminate() {
  RunSteps();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void InstallOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RunStepsAtExit);
  previousTerminate = std::set_terminate(OnTerminate);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &action, &previousFatal[i]);
}

}  // namespace

void AddRestoreStep(void (*step)()) {
  InstallOnce();
  for (int i = 0; i < stepCount; ++i)
    if (steps[i] == step) return;
  if (stepCount == kMaxSteps) std::abort();
  // The slot is filled before the count grows, so that RunSteps, called from a signal in between,
  // meets no empty entry.
  steps[stepCount] = step;
  stepCount = stepCount + 1;
}

}  // namespace wmbls
