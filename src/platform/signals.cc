#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace wmbls {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t firstStopSignal = 0;

extern "C" void OnStopSignal(int signal) {
  if (stopRequested == 0) firstStopSignal = signal;
  stopRequested = 1;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Blocking reads and writes go on; poll() still wakes with EINTR, so a
  // waiting module reaches its next safe point at once.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

bool HungUpBySignal() { return stopRequested != 0 && firstStopSignal == SIGHUP; }

void ClearStopRequest() {
  stopRequested = 0;
  firstStopSignal = 0;
}

}  // namespace wmbls
