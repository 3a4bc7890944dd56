// Texts and questions that several of the shop's screens share.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "shop/player_offer.h"

namespace wmbls {

struct CallerLine;
struct ShopVisit;

// Shows each text followed by a line break.
void ShowLines(CallerLine& line, std::initializer_list<std::string> lines);

// Asks for a full or partial name in an input field and offers the
// matching players: the one confirmed, or nothing when the caller typed
// only blanks or confirmed nobody.
std::optional<ConfirmedPlayer> AskForPlayer(ShopVisit& visit, const std::string& question);

}  // namespace wmbls
