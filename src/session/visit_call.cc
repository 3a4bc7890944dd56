/*
 * Fills call log lines from the call and its label, and writes the opening one once.
 */
#include "session/visit_call.h"

namespace wmbls {

CallLine CallLineOf(const VisitCall& call, const VisitLabel& label, CallLine::Kind kind) {
  CallLine line;
  line.kind = kind;
  line.board = call.board;
  line.node = label.node;
  line.user = label.bbsUserName;
  line.game = call.game;
  line.peer = call.peer;
  return line;
}

void WriteCallIn(VisitCall& call, const VisitLabel& label) {
  if (call.log == nullptr || call.announced) return;
  CallLine line = CallLineOf(call, label, CallLine::Kind::kIn);
  // The call's start, not the present: a later report may be what triggers this line.
  line.time = call.startTime;
  call.log->Write(line);
  // Set after the write, so a write that throws leaves the line still due.
  call.announced = true;
}

}  // namespace wmbls
