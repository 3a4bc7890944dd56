// Hang-up and termination requests from the operating system.
#pragma once

namespace wmbls {

// Makes SIGHUP, SIGTERM and SIGINT set the stop request instead of killing
// the program, so that the visit can end in order at its next safe point
// (and the sysop's terminal is put back). SIGPIPE is ignored: a closed
// pipe or socket shows as a failed write instead.
void InstallStopSignals();

// True once SIGHUP, SIGTERM or SIGINT has arrived.
bool StopRequested();

// Forgets an earlier request (for tests).
void ClearStopRequest();

}  // namespace wmbls
