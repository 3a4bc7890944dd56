/*
 * Narrows a visit to the parts the shop's steps take, matched by position.
 */
#include "program/visit.h"

namespace wmbls {

ShopVisit ShopOf(Visit& visit) {
  return ShopVisit{visit.line,   visit.timer, visit.label,  visit.files,
                   visit.caller, visit.stuff, visit.random, visit.shop.chosenPlayer};
}

}  // namespace wmbls
