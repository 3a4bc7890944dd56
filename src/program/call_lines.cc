/*
 * Keeps the record of a visit's call and writes its lines to the log. StartCall fills the record
 * and has to come first, AnnounceCall adds the game name, and NoteCallEnding stores the ending
 * that EndCall reports. LogReport and EndCall go through WriteCallIn before writing their own
 * line, so the incoming call is dealt with first.
 */
#include "program/call_lines.h"

#include <cmath>

#include "common/text.h"
#include "platform/call_log.h"
#include "platform/signals.h"
#include "program/visit.h"
#include "terminal/colour_text.h"

namespace wmbls {

void StartCall(Visit& visit, CallLog& log, const std::string& board, const std::string& peer,
               const LogTime& startTime) {
  visit.call.log = &log;
  visit.call.board = board;
  visit.call.peer = peer;
  visit.call.startedAt = visit.io.clock.Monotonic();
  visit.call.startTime = startTime;
}

void AnnounceCall(Visit& visit) {
  visit.call.game = TrimTrailingBlanks(PlainName(visit.label.callerName));
  WriteCallIn(visit.call, visit.label);
}

void NoteCallEnding(Visit& visit, CallEnding ending, const std::string& cause) {
  bool error = ending == CallEnding::kError;
  // After kHungUp a kIdle is dropped, but a kError replaces it; a second kError is dropped, so the
  // first cause stays.
  if (visit.call.ending && (!error || *visit.call.ending == CallEnding::kError)) return;
  visit.call.ending = ending;
  visit.call.cause = error ? cause : "";
}

CallEnding LostLineEnding() {
  return StopRequested() && !HungUpBySignal() ? CallEnding::kCutOff : CallEnding::kHungUp;
}

void LogReport(Visit& visit, const std::string& text) {
  if (visit.call.log == nullptr) return;
  WriteCallIn(visit.call, visit.label);
  CallLine line = CallLineOf(visit.call, visit.label, CallLine::Kind::kReport);
  line.text = text;
  visit.call.log->Write(line);
}

void EndCall(Visit& visit) {
  if (visit.call.log == nullptr) return;
  WriteCallIn(visit.call, visit.label);
  CallLine line = CallLineOf(visit.call, visit.label, CallLine::Kind::kEnd);
  double seconds = visit.io.clock.Monotonic() - visit.call.startedAt;
  // Rounds to the nearest second: 0.5 becomes 1.
  line.seconds = seconds > 0 ? std::llround(seconds) : 0;
  line.ending = visit.call.ending.value_or(CallEnding::kError);
  line.text = visit.call.ending ? visit.call.cause : "the visit ended before it began";
  visit.call.log->Write(line);
}

}  // namespace wmbls
