// Runs a single routine as the top of a visit runs it, through RunVisit: a
// lost carrier or an idle caller end it through the common exit, the time
// running out through the goodbye and the normal way out. Throws
// ProgramEnd when the visit ended one of these ways, and returns when the
// routine did; an error that reached the handler in force is thrown on as
// a std::runtime_error naming it, so that a test expecting an exit sees it.
#pragma once

#include <stdexcept>

#include "program/run_visit.h"
#include "program/visit.h"
#include "session/session.h"

namespace wmbls {

template <typename Routine>
void AsAtTop(Visit& visit, Routine routine) {
  bool returned = false;
  visit.lastError.clear();
  RunVisit(visit, [&] {
    routine();
    returned = true;
  });
  if (!visit.lastError.empty()) throw std::runtime_error("the visit failed: " + visit.lastError);
  if (!returned) throw ProgramEnd{};
}

}  // namespace wmbls
