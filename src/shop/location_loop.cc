#include "shop/location_loop.h"

#include "common/text.h"
#include "gamedata/player_file.h"
#include "gamedata/visit.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/status_line.h"

namespace wmbls {

void LocationLoop(Visit& visit) {
  using namespace CommandResult;
  for (;;) {
    SafePoint(visit);
    DrawStatusLine(visit);
    ShowLocation(visit, visit.shopLocation);
    int16_t result = kPromptAgain;
    while (result == kPromptAgain || result == kNoCommand) {
      SaveCaller(visit);
      result = RunShopCommand(visit, visit.shopLocation);
      if (result == kNoCommand) {
        ShowText(
            visit,
            "`9That doesn't appear to be a feature, documented or otherwise, of this IGM." + kCrLf);
      }
    }
    if (result == kLeave) return;
    if (result != kRedraw) visit.shopLocation = result;
  }
}

}  // namespace wmbls
