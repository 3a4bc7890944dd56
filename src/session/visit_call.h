// The call a visit is, for the call log that the launcher asks for: where
// its lines go (nowhere when the module runs on its own), the board and
// the caller's address, when it began, whether its first line is out, the
// caller's game name once it is known, and how it ended.
#pragma once

#include <optional>
#include <string>

#include "codec/call_log.h"
#include "platform/call_log.h"
#include "session/visit_label.h"

namespace wmbls {

struct VisitCall {
  CallLog* log = nullptr;
  std::string board;  // the host directory, canonical
  std::string peer;
  double startedAt = 0;  // on the visit's steady clock
  std::optional<LogTime> startTime;
  bool announced = false;  // the line of the call coming in is written
  std::string game;        // without colour codes; empty until the name list is read
  std::optional<CallEnding> ending;
  std::string cause;  // of an error
};

// A line of the call about the caller on the node of `label`.
CallLine CallLineOf(const VisitCall& call, const VisitLabel& label, CallLine::Kind kind);

// The call's first line, stamped with the call's start, unless it is out
// already or there is no log.
void WriteCallIn(VisitCall& call, const VisitLabel& label);

}  // namespace wmbls
