/*
 * Puts a caller in the shop without playing the start-up, and checks what was sent. EnterShop
 * fills in the directories before it loads the tables and the player, since those loads work from
 * the visit.
 */
#include "testing/shop_caller.h"

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "terminal/colour_text.h"

namespace wmbls {

void EnterShop(VisitRun& run, const std::string& gameName) {
  Visit& visit = run.visit;
  run.OpenLine();
  visit.moduleDirectory = run.host.moduleDir;
  visit.hostDataDirectory = run.host.dataDir;
  visit.newsFilePath = run.host.dataDir + "NEWS.TXT";
  LoadStuffTables(visit);
  visit.callerName = gameName;
  // An unknown name does not fail here: the caller gets a default-constructed record.
  TakeCallerCopy(visit, FindPlayer(visit, gameName).value_or(FoundPlayer{}));
  NormaliseShopMarkers(visit);
  // Reads the record taken above; any sex other than "F" gives "Dude".
  visit.callerAddress = visit.callerPlayer.sex == "F" ? "Babe" : "Dude";
  visit.callerLoaded = 1;
  visit.statusLineEnabled = 1;
}

std::string DeliveryText(const std::string& sender, const std::string& senderName,
                         const std::string& kind, const std::string& item,
                         const std::string& message) {
  std::string text;
  for (const std::string& line : {sender, senderName, kind, item, message}) text += line + "\r\n";
  return text;
}

bool CallerSaw(const VisitRun& run, std::string_view colourText) {
  // Searches everything sent so far, so text from an earlier screen matches too.
  return run.Sent().find(ConvertColourCodes(colourText)) != std::string::npos;
}

}  // namespace wmbls
