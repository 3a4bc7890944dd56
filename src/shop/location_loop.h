// The shop's frame: its places, the command prompt and the command loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace wmbls {

struct CallerLine;
struct ShopVisit;

// Where the caller is in the shop: outside in the hallway, at the counter,
// or buying a gift for the player chosen at the counter.
enum class ShopPlace { kOutside, kCounter, kBuying };

// The place's name as the sysop's monitor shows it: "outside", "counter",
// "buying".
std::string_view PlaceName(ShopPlace place);

// What a shop command tells the location loop: draw the place again, show
// the prompt again, no such command, go to a place, or leave the shop.
enum class CommandResult : int16_t {
  kRedraw = -1,
  kPromptAgain = -2,
  kNoCommand = 0,
  kOutside = 1,
  kCounter = 2,
  kBuying = 3,
  kLeave = 101,
};

// Draws each place, saves the caller's record before every prompt and
// acts on what each command answers; returns when the caller leaves.
void LocationLoop(ShopVisit& visit);

// The header, description and menu of a place.
void ShowLocation(ShopVisit& visit, ShopPlace place);

// The command prompt: reads one key and runs its command.
CommandResult RunShopCommand(ShopVisit& visit, ShopPlace place);

// The line that separates the parts of every shop screen.
void ShowSeparator(CallerLine& line);

}  // namespace wmbls
