// The weird spinning door: an intelligence of 9 becomes an invention worth
// Crazy Bucks and experience, and a line in the daily news.
#include "common/text.h"
#include "gamedata/mail.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

namespace wmbls {

CommandResult UseSpinningDoor(ShopVisit& visit) {
  if (MarkerValue(visit.caller.player, ShopMarker::kIntelligence) < 9) {
    ShowText(visit.line,
             "`9Quillon comes to you in a vision and warns that you are not yet ready." + kCrLf);
    return CommandResult::kPromptAgain;
  }
  // The draw comes first: a missing list ends the visit before any reward.
  std::string invention =
      PickRandomLine(visit.files.disk, visit.random, visit.files.paths.moduleDirectory,
                     "INVENTS.DAT", visit.files.paths.ModuleFile(""));
  // Then the news, before anything is told or given: a news file whose
  // lock another process holds leaves the door as it was, to try again.
  try {
    AppendNews(visit.files,
               "`%" + visit.label.callerName + "`7 invented `%" + invention + "`7 today!", 1);
  } catch (const LockNotHad& error) {
    SayStockRoomJammed(visit.line, visit.caller.address, kTryAgainLater);
    WriteLocalLine(visit.line, "Sysop: the spinning door did not turn; nothing was given.");
    WriteLocalLine(visit.line, error.what());
    return CommandResult::kPromptAgain;
  }

  ShowText(visit.line,
           "`9You step into the spiral door and feel all your stored wisdom being put to" + kCrLf +
               "`9use.  In a sudden burst of `3intelligence`9 you grow smarter, have a" + kCrLf +
               "`9breakthrough (or breakdown?) and invent `3" + invention + "`9." + kCrLf + kCrLf);
  int32_t bucks = ToInt32(3.0 * PriceAtLevel(visit.stuff, visit.caller.level));
  int32_t experience = ToInt32(2.0 * ExperienceAtLevel(visit.stuff, visit.caller.level));
  ShowText(visit.line,
           "`9Quillon appears and tells you that your invention will greatly benefit" + kCrLf +
               "`9mankind.  As your mind begins to drift off, he assures you that" + kCrLf +
               "`9he will remember.  You gain`3" + NumberText(bucks) + " " + kCurrencyName +
               " `9and`3" + NumberText(experience) + " Experience`9." + kCrLf);
  visit.caller.experience.Add(experience);
  visit.caller.moneyOnHand.Add(bucks);

  ShowText(visit.line, kCrLf);
  SetMarker(visit.caller.player, ShopMarker::kIntelligence, '0');
  PressAnyKey(visit.line);
  return CommandResult::kRedraw;
}

}  // namespace wmbls
