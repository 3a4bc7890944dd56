// Runs a single routine the way the top of a visit treats the ways a visit
// is cut short: a lost carrier or an idle caller end it through the common
// exit, the time running out through the goodbye and the normal way out;
// each of these ends in ProgramEnd. Errors pass through unhandled.
#pragma once

#include "gamedata/visit.h"
#include "program/exits.h"

namespace wmbls {

template <typename Routine>
auto AsAtTop(Visit& visit, Routine routine) -> decltype(routine()) {
  try {
    return routine();
  } catch (const CarrierLost&) {
    ExitVisit(visit);
  } catch (const IdleTimeOut&) {
    ExitVisit(visit);
  } catch (const TimeUp&) {
    LeaveAsTimeIsUp(visit);
  }
}

}  // namespace wmbls
