/*
 * Builds a snapshot of one caller's visit and hands it to the console; the line is only read while
 * the snapshot is made.
 */
#include "terminal/monitor_status.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "session/caller_line.h"
#include "terminal/colour_text.h"

namespace wmbls {
namespace {

std::string PlaceOf(const CallerLine& line) {
  // Chat comes first because it can start at any stage and hides the shop place; a chat merely
  // offered falls through to the stage.
  if (line.chat == ChatMode::kChatting) return "chat";
  switch (line.label.stage) {
    case VisitStage::kStarting:
      return "starting";
    case VisitStage::kTitle:
      return "title";
    case VisitStage::kShop:
      break;
  }
  return line.label.shopPlace;
}

}  // namespace

VisitStatus StatusOf(const CallerLine& line) {
  VisitStatus status;
  status.node = line.label.node;
  status.bbsUserName = line.label.bbsUserName;
  status.gameName = line.label.stage == VisitStage::kStarting
                        ? ""
                        : TrimTrailingBlanks(PlainName(line.label.callerName));
  status.place = PlaceOf(line);
  status.minutesLeft = line.timer.minutesLeft;
  status.secondsLeft = line.timer.secondsLeft;
  // A negative start means no wait is running, and idleSeconds keeps its default.
  if (line.keyWaitStart >= 0) {
    double idle = std::fabs(line.timer.clock.SecondsSinceMidnight() - line.keyWaitStart);
    // The cast drops fractions, so 29.9 seconds show as 29.
    status.idleSeconds = static_cast<int32_t>(std::min(idle, 86400.0));
  }
  return status;
}

void PublishStatus(CallerLine& line) { line.console.SetStatus(StatusOf(line)); }

}  // namespace wmbls
