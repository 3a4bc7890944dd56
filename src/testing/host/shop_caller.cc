#include "testing/host/shop_caller.h"

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"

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

}  // namespace wmbls
