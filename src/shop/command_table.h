// What each key does in each place of the shop: one table that the menu,
// the prompt's key list and the dispatch all read, so that the three
// cannot disagree.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shop/location_loop.h"

namespace wmbls {

struct ShopVisit;

struct ShopCommand {
  char key;
  // The menu's entry: when the label begins with the key it is shown in
  // the key's place ("(E)nter ..."), otherwise after it ("(*)Return ...").
  // An empty label is not on the menu; the key is still in the prompt's
  // list.
  std::string_view label;
  int menuLine;    // from 0
  int menuColumn;  // 0 left, 1 right
  // What the key does; none: it is listed, but no such command.
  CommandResult (*run)(ShopVisit& visit);
};

// The commands of `place`, in the order of the prompt's key list. The keys
// that work everywhere ("?" and "V") are listed nowhere and are not among
// them.
std::span<const ShopCommand> CommandsAt(ShopPlace place);

// The prompt's key list of `place`: its commands' keys in order.
std::string KeyListAt(ShopPlace place);

// The menu of `place` as colour-code lines without line ends; none where
// the place draws its own (the purchase screen's gifts).
std::vector<std::string> MenuLinesAt(ShopPlace place);

// Runs what `key` (in upper case) does at `place`: a key that works
// everywhere, the place's command, or the place's answer to any other key
// (no such command; at the purchase screen, the purchase cancelled).
CommandResult RunCommandAt(ShopVisit& visit, ShopPlace place, char key);

}  // namespace wmbls
