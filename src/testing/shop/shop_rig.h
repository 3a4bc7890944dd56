// A caller standing in the shop, below the program: the caller rig's parts
// handed to the shop as the visit hands them (ShopVisit), for tests of the
// shop's commands and screens one at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shop/shop_visit.h"
#include "testing/gamedata/caller_rig.h"
#include "testing/terminal/shown_text.h"

namespace wmbls {

class ShopRig : public CallerRig {
 public:
  explicit ShopRig(HostFixture& fixture, std::vector<double> fractions = {0.0})
      : CallerRig(fixture, std::move(fractions)) {}

  ShopState state;
  ShopVisit shop{visit.line,   visit.timer, visit.label,  visit.files,
                 visit.caller, visit.stuff, visit.random, state.chosenPlayer};
};

// The purchase screen's menu of romantic gifts with its cancel line, as
// colour-code text.
extern const std::string kOtherSexMenu;

}  // namespace wmbls
