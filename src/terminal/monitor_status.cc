#include "terminal/monitor_status.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "session/session.h"
#include "terminal/colour_text.h"

namespace wmbls {
namespace {

std::string PlaceOf(const Session& visit) {
  if (visit.line.chat == ChatMode::kChatting) return "chat";
  switch (visit.label.stage) {
    case VisitStage::kStarting:
      return "starting";
    case VisitStage::kTitle:
      return "title";
    case VisitStage::kShop:
      break;
  }
  return visit.label.shopPlace;
}

}  // namespace

VisitStatus StatusOf(const Session& visit) {
  VisitStatus status;
  status.node = visit.label.node;
  status.bbsUserName = visit.label.bbsUserName;
  status.gameName = visit.label.stage == VisitStage::kStarting
                        ? ""
                        : TrimTrailingBlanks(PlainName(visit.label.callerName));
  status.place = PlaceOf(visit);
  status.minutesLeft = visit.timer.minutesLeft;
  status.secondsLeft = visit.timer.secondsLeft;
  if (visit.line.keyWaitStart >= 0) {
    double idle = std::fabs(visit.io.clock.SecondsSinceMidnight() - visit.line.keyWaitStart);
    status.idleSeconds = static_cast<int32_t>(std::min(idle, 86400.0));
  }
  return status;
}

void PublishStatus(Session& visit) { visit.io.console.SetStatus(StatusOf(visit)); }

}  // namespace wmbls
