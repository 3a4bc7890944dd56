/*
 * Gives the shop references into the visit, which must outlive them; the shop's changes land there
 * directly.
 */
#include "shop/shop_visit.h"

#include "gamedata/visit.h"

namespace wmbls {

ShopVisit ShopOf(Visit& visit) {
  return ShopVisit{visit.line,         visit.timer,         visit.label,  visit.files,
                   visit.caller,       visit.stuff,         visit.random, visit.chosenPlayer,
                   visit.currencyName, visit.programVersion};
}

}  // namespace wmbls
