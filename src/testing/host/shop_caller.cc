#include "testing/host/shop_caller.h"

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "terminal/colour_text.h"

namespace wmbls {

void EnterShop(VisitRun& run, const std::string& gameName) {
  Visit& visit = run.visit;
  run.OpenLine();
  visit.paths.moduleDirectory = run.host.moduleDir;
  visit.paths.hostDataDirectory = run.host.dataDir;
  visit.paths.newsFilePath = run.host.dataDir + "NEWS.TXT";
  visit.stuff = LoadStuffTables(visit.files);
  visit.label.callerName = gameName;
  TakeCallerCopy(visit.caller, FindPlayer(visit.files, gameName).value_or(FoundPlayer{}));
  NormaliseShopMarkers(visit.caller.player);
  visit.caller.loaded = true;
  visit.timer.statusLine = true;
}

std::string DeliveryText(const std::string& sender, const std::string& senderName,
                         const std::string& kind, const std::string& item,
                         const std::string& message) {
  std::string text;
  for (const std::string& line : {sender, senderName, kind, item, message}) text += line + "\r\n";
  return text;
}

bool CallerSaw(const VisitRun& run, std::string_view colourText) {
  return run.Sent().find(ConvertColourCodes(colourText)) != std::string::npos;
}

}  // namespace wmbls
