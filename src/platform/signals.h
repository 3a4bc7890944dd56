// Hang-up and termination requests from the operating system.
#pragma once

namespace wmbls {

// Makes SIGHUP and SIGTERM set the stop request instead of killing the
// program, so that the visit can end in order at its next safe point.
void InstallStopSignals();

// True once SIGHUP or SIGTERM has arrived.
bool StopRequested();

}  // namespace wmbls
