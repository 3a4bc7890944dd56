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

// What Glitch says after a sale's words when his stock room is jammed.
inline constexpr char kNoOrdersNow[] = "I can't take any orders right now.";
// What he says after them anywhere else.
inline constexpr char kTryAgainLater[] = "Try again later.";

// Glitch's words when a lock that another process held all through the
// wait kept a step from being made: his stock room is jammed shut, then
// `after` (kNoOrdersNow, kTryAgainLater). He calls the caller `address`.
void SayStockRoomJammed(CallerLine& line, const std::string& address, const std::string& after);

// Tells the sysop that `what` (lines a step made owes the mail or the news)
// waits for a lock another process held, `why` naming it, and when it goes.
void TellSysopLinesWait(CallerLine& line, const std::string& what, const std::string& why);

}  // namespace wmbls
