// Every way out of a visit: the exits and the error handlers.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// The normal way out: a line break, the time left written back, ExitVisit.
[[noreturn]] void LeaveVisit(Visit& visit);

// The common end: marker blanked, record saved, timer off, port closed.
[[noreturn]] void ExitVisit(Visit& visit);

// The caller's time is up: the goodbye, then the normal way out.
[[noreturn]] void LeaveAsTimeIsUp(Visit& visit);

// The handlers, entered only through an error (RunVisit calls them with
// the likely cause the error carries).
[[noreturn]] void MainErrorHandler(Visit& visit, const std::string& context);
[[noreturn]] void StuffErrorHandler(Visit& visit, const std::string& context);
[[noreturn]] void NoNameHandler(Visit& visit, const std::string& context);
[[noreturn]] void FatalErrorHandler(Visit& visit);

}  // namespace wmbls
