#include "shop/location_loop.h"

#include <optional>

#include "common/text.h"
#include "gamedata/found_player.h"
#include "gamedata/player_file.h"
#include "session/timer.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

// The place a command sends the caller to, if it names one.
std::optional<ShopPlace> PlaceAfter(CommandResult result) {
  switch (result) {
    case CommandResult::kOutside:
      return ShopPlace::kOutside;
    case CommandResult::kCounter:
      return ShopPlace::kCounter;
    case CommandResult::kBuying:
      return ShopPlace::kBuying;
    default:
      return std::nullopt;
  }
}

// The place, kept by the loop, told to the sysop's monitor by its name;
// the player chosen for a gift lasts only while the caller is buying it.
void Enter(ShopVisit& visit, ShopPlace& place, ShopPlace next) {
  place = next;
  visit.label.shopPlace = PlaceName(place);
  if (place != ShopPlace::kBuying) visit.chosenPlayer = FoundPlayer{};
}

}  // namespace

void LocationLoop(ShopVisit& visit) {
  ShopPlace place = ShopPlace::kOutside;
  Enter(visit, place, ShopPlace::kOutside);
  for (;;) {
    SafePoint(visit.timer);
    DrawStatusLine(visit.line);
    ShowLocation(visit, place);
    CommandResult result = CommandResult::kPromptAgain;
    while (result == CommandResult::kPromptAgain || result == CommandResult::kNoCommand) {
      SaveCaller(visit.files, visit.caller, visit.label.callerName);
      result = RunShopCommand(visit, place);
      if (result == CommandResult::kNoCommand) {
        ShowText(
            visit.line,
            "`9That doesn't appear to be a feature, documented or otherwise, of this IGM." + kCrLf);
      }
    }
    if (result == CommandResult::kLeave) return;
    if (std::optional<ShopPlace> next = PlaceAfter(result)) Enter(visit, place, *next);
  }
}

}  // namespace wmbls
