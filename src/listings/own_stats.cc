// The caller's own values as the module holds them at this moment.
#include <string>

#include "common/text.h"
#include "gamedata/caller_record.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "gamedata/stuff_tables.h"
#include "listings/listings.h"
#include "listings/record_text.h"
#include "session/caller_line.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

// A weapon or defence code as a table index; "0" is the entry for none.
int ItemIndex(std::string& code) {
  // This call must come before the comparison, since it cuts the code to one upper-cased
  // character. For "0" it answers 1 (48 - 64 is below the range), which the next line turns into
  // 0.
  int index = LetterIndex(code);
  return code == "0" ? 0 : index;
}

}  // namespace

int LetterIndex(std::string& code) {
  if (code.empty()) return 1;
  code = std::string(1, FoldUpper(code[0]));
  // "A" is 65, so "C" gives 3 and "L" gives 12; "M" gives 13 and falls back to 1, though the code
  // itself stays "M".
  int index = static_cast<unsigned char>(code[0]) - 64;
  return (index < 1 || index > 12) ? 1 : index;
}

// Not a pure display: looking up the weapon and defence rewrites their codes in the caller's
// record, so a later save stores the folded letters.
void ShowOwnStats(CallerLine& line, CallerRecord& caller, const StuffTables& stuff,
                  const std::string& currencyName) {
  PlayerRecord& record = caller.player;
  DrawStatusLine(line);
  ShowText(line, kCrLf);

  std::string rule = "`2" + std::string(20, ' ') + std::string(32, '\xC4') + kCrLf;
  ShowText(line, rule);
  ShowText(line, "`0                          Quorvex: `!Your Stats" + kCrLf);
  ShowText(line, rule);
  ShowText(line, kCrLf);

  // The padded width counts the colour codes too. Two codes take 4 of the 40 characters and leave
  // 36 columns on screen; the hit points field holds four codes, so it is padded to 44 to keep the
  // right-hand column in line.
  ShowText(line, PadField("`5          Your Name: `#" + line.label.callerName, 40));
  ShowText(line, "`5           Your Sex: `#" +
                     std::string(SexOf(record) == Sex::kMale ? "Male" : "Female") + kCrLf);
  ShowText(line, PadField("`5" + currencyName + " on Hand: `#" + caller.moneyOnHand.Text(), 40));
  ShowText(line, "`5" + currencyName + " stashed: `#" + record.moneyStashed + kCrLf);
  // A level outside the tables shows the hit points of level 1.
  ShowText(line, PadField("`5    Your Hit Points: `#" + record.hitPoints + "`5 of`#" +
                              NumberText(MaxHitPointsAtLevel(stuff, caller.level)),
                          44));
  ShowText(line, "`5  Experience Points: `#" + caller.experience.Text() + kCrLf);
  // No space stands after the colon here because NumberText brings its own: 3 comes out as " 3"
  // and -1 as "-1".
  ShowText(line, PadField("`5        Skill Level:`#" + NumberText(caller.level), 40));
  ShowText(line, "`5      Closet Fights:`# " + record.closetFights + kCrLf);
  ShowText(line, PadField("`5      Player Fights:`# " + record.playerFights, 40));
  // The value decides, not the name: a record can still hold a guard's name while its value is 0,
  // and then "None" is shown.
  std::string guard = ValueOf(record.doorGuardValue) > 0 ? record.doorGuardName : "None";
  ShowText(line, "`5    Your Door Guard:`# " + guard + kCrLf);

  // ItemIndex yields 0 to 12, so the weapon tables need an entry 0, the one for no weapon, as the
  // defence tables do below.
  size_t weapon = static_cast<size_t>(ItemIndex(record.weapon));
  ShowText(line, "`5        Your Weapon: `#" + stuff.weaponNames[weapon]);
  ShowText(line, "`4: " + stuff.weaponNotes[weapon] + kCrLf);
  size_t defense = static_cast<size_t>(ItemIndex(record.defense));
  ShowText(line, "`5       Your Defense: `#" + stuff.defenseNames[defense]);
  ShowText(line, "`4: " + stuff.defenseNotes[defense] + kCrLf);
  // Positions count from 1 here, so this is statusFlags[3]; any character but a blank brings up
  // the line.
  if (CharacterAt(record.statusFlags, 4) != " ")
    ShowText(line, "`@   You have an UNFAIR ADVANTAGE to use." + kCrLf);
  ShowText(line, kCrLf);

  ShowText(line, "`5    Your Popularity:`#" +
                     NumberText(MarkerValue(record, ShopMarker::kPopularity)) + kCrLf);
  ShowText(line, "`5  Your Intelligence:`#" +
                     NumberText(MarkerValue(record, ShopMarker::kIntelligence)) + kCrLf);
  ShowText(line, kCrLf + kCrLf);
  PressAnyKey(line);
}

}  // namespace wmbls
