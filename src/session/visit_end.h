// The ways a visit is cut short, thrown for the top of the visit to turn
// into its exits.
#pragma once

#include "platform/cut_short.h"

namespace wmbls {

struct VisitTimer;

// Thrown to end the program: unwinds to the top of the visit, which
// returns, and main exits with status 0.
struct ProgramEnd {};

// Thrown where the caller's line is found hung up (or a stop signal came):
// the top of the visit ends it through the common exit, as it does every
// way of being cut short.
struct CarrierLost : CutShort {};

// Thrown by a wait that saw the caller idle too long: the top of the visit
// ends it through the common exit.
struct IdleTimeOut {};

// Thrown by the timer when the caller's minutes are used up: the top of the
// visit tells the caller and leaves the normal way.
struct TimeUp {};

// Ends the program with exit status 0.
[[noreturn]] void EndProgram(VisitTimer& timer);

}  // namespace wmbls
