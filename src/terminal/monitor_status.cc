#include "terminal/monitor_status.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "session/session.h"
#include "terminal/colour_text.h"

namespace wmbls {
namespace {

std::string PlaceOf(const Session& visit) {
  if (visit.chatMode == 2) return "chat";
  switch (visit.stage) {
    case VisitStage::kStarting:
      return "starting";
    case VisitStage::kTitle:
      return "title";
    case VisitStage::kShop:
      break;
  }
  return visit.shopPlace;
}

}  // namespace

VisitStatus StatusOf(const Session& visit) {
  VisitStatus status;
  status.node = visit.nodeNumber;
  status.bbsUserName = visit.bbsUserName;
  status.gameName =
      visit.stage == VisitStage::kStarting ? "" : TrimTrailingBlanks(PlainName(visit.callerName));
  status.place = PlaceOf(visit);
  status.minutesLeft = visit.minutesLeft;
  status.secondsLeft = visit.secondsLeft;
  if (visit.keyWaitStart >= 0) {
    double idle = std::fabs(visit.io.clock.SecondsSinceMidnight() - visit.keyWaitStart);
    status.idleSeconds = static_cast<int32_t>(std::min(idle, 86400.0));
  }
  return status;
}

void PublishStatus(Session& visit) { visit.io.console.SetStatus(StatusOf(visit)); }

}  // namespace wmbls
