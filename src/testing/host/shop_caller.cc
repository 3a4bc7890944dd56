/*
 * Puts a caller in the shop, opening the line before TakeShopCaller runs.
 */
#include "testing/host/shop_caller.h"

#include "testing/gamedata/caller_rig.h"

namespace wmbls {

void EnterShop(VisitRun& run, const std::string& gameName) {
  run.OpenLine();
  TakeShopCaller(run.visit, run.host, gameName);
}

}  // namespace wmbls
