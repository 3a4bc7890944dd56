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

// True when the first of those was SIGHUP: the caller's line hung up, as
// against a stop (SIGTERM or SIGINT) that the sysop or the system sent.
bool HungUpBySignal();

// Forgets an earlier request (for tests).
void ClearStopRequest();

}  // namespace wmbls
