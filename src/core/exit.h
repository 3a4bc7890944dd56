// Every way out of a visit: the two exit paths and the error handlers.
#pragma once

namespace wmbls {

struct Visit;

// The normal way out: a line break, the time left written back, ExitVisit.
[[noreturn]] void LeaveVisit(Visit& visit);

// The common end: marker blanked, record saved, timer off, port closed.
[[noreturn]] void ExitVisit(Visit& visit);

// Returns after `seconds` on the seconds-since-midnight clock, handling
// timer ticks meanwhile; across midnight it returns at once.
void WaitSeconds(Visit& visit, double seconds);

// The handlers, entered only through an error (RunVisit calls them).
[[noreturn]] void MainErrorHandler(Visit& visit);
[[noreturn]] void StuffErrorHandler(Visit& visit);
[[noreturn]] void NoNameHandler(Visit& visit);
[[noreturn]] void FatalErrorHandler(Visit& visit);

}  // namespace wmbls
