// The caller's own values as the module holds them at this moment.
#include <string>

#include "common/text.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "gamedata/visit.h"
#include "listings/listings.h"
#include "listings/record_text.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

// A weapon or defence code as a table index; "0" is the entry for none.
int ItemIndex(std::string& code) {
  int index = LetterIndex(code);
  return code == "0" ? 0 : index;
}

}  // namespace

int LetterIndex(std::string& code) {
  if (code.empty()) return 1;
  code = std::string(1, FoldUpper(code[0]));
  int index = static_cast<unsigned char>(code[0]) - 64;
  return (index < 1 || index > 12) ? 1 : index;
}

void ShowOwnStats(Visit& visit) {
  PlayerRecord& caller = visit.caller.player;
  const StuffTables& stuff = visit.stuff;
  DrawStatusLine(visit.line);
  ShowText(visit.line, kCrLf);

  std::string rule = "`2" + std::string(20, ' ') + std::string(32, '\xC4') + kCrLf;
  ShowText(visit.line, rule);
  ShowText(visit.line, "`0                          Quorvex: `!Your Stats" + kCrLf);
  ShowText(visit.line, rule);
  ShowText(visit.line, kCrLf);

  ShowText(visit.line, PadField("`5          Your Name: `#" + visit.label.callerName, 40));
  ShowText(visit.line, "`5           Your Sex: `#" +
                           std::string(SexOf(caller) == Sex::kMale ? "Male" : "Female") + kCrLf);
  ShowText(
      visit.line,
      PadField("`5" + visit.currencyName + " on Hand: `#" + visit.caller.moneyOnHand.Text(), 40));
  ShowText(visit.line, "`5" + visit.currencyName + " stashed: `#" + caller.moneyStashed + kCrLf);
  // A level outside the tables shows the hit points of level 1.
  ShowText(visit.line,
           PadField("`5    Your Hit Points: `#" + caller.hitPoints + "`5 of`#" +
                        NumberText(MaxHitPointsAtLevel(visit.stuff, visit.caller.level)),
                    44));
  ShowText(visit.line, "`5  Experience Points: `#" + visit.caller.experience.Text() + kCrLf);
  ShowText(visit.line, PadField("`5        Skill Level:`#" + NumberText(visit.caller.level), 40));
  ShowText(visit.line, "`5      Closet Fights:`# " + caller.closetFights + kCrLf);
  ShowText(visit.line, PadField("`5      Player Fights:`# " + caller.playerFights, 40));
  std::string guard = ValueOf(caller.doorGuardValue) > 0 ? caller.doorGuardName : "None";
  ShowText(visit.line, "`5    Your Door Guard:`# " + guard + kCrLf);

  size_t weapon = static_cast<size_t>(ItemIndex(caller.weapon));
  ShowText(visit.line, "`5        Your Weapon: `#" + stuff.weaponNames[weapon]);
  ShowText(visit.line, "`4: " + stuff.weaponNotes[weapon] + kCrLf);
  size_t defense = static_cast<size_t>(ItemIndex(caller.defense));
  ShowText(visit.line, "`5       Your Defense: `#" + stuff.defenseNames[defense]);
  ShowText(visit.line, "`4: " + stuff.defenseNotes[defense] + kCrLf);
  if (CharacterAt(caller.statusFlags, 4) != " ")
    ShowText(visit.line, "`@   You have an UNFAIR ADVANTAGE to use." + kCrLf);
  ShowText(visit.line, kCrLf);

  ShowText(visit.line, "`5    Your Popularity:`#" +
                           NumberText(MarkerValue(visit.caller.player, ShopMarker::kPopularity)) +
                           kCrLf);
  ShowText(visit.line, "`5  Your Intelligence:`#" +
                           NumberText(MarkerValue(visit.caller.player, ShopMarker::kIntelligence)) +
                           kCrLf);
  ShowText(visit.line, kCrLf + kCrLf);
  PressAnyKey(visit.line);
}

}  // namespace wmbls
