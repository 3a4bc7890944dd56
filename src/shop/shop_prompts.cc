/*
 * Wording and questions shared by the shop's screens; the jam texts speak to the caller, while the
 * notes about waiting lines go to the sysop's side.
 */
#include "shop/shop_prompts.h"

#include "common/text.h"
#include "session/caller_line.h"
#include "shop/player_offer.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/prompts.h"

namespace wmbls {

void ShowLines(CallerLine& line, std::initializer_list<std::string> lines) {
  for (const std::string& text : lines) ShowText(line, text + kCrLf);
}

void SayStockRoomJammed(CallerLine& line, const std::string& address, const std::string& after) {
  ShowText(line, "`6 'Sorry, " + address + ",' `9Glitch sighs, `6'my stock room is jammed shut. " +
                     after + "'" + kCrLf);
}

void TellSysopLinesWait(CallerLine& line, const std::string& what, const std::string& why) {
  WriteLocalLine(line, "Sysop: " + what +
                           " waits for its lock; it goes in at the player's next sale, "
                           "hand-over or start.");
  WriteLocalLine(line, why);
}

std::optional<ConfirmedPlayer> AskForPlayer(ShopVisit& visit, const std::string& question) {
  ShowText(visit.line, question);
  // The field is one cell wider than the 15 characters it accepts.
  DrawInputField(visit.line, 16);
  std::string typed = InputLine(visit.line, 15);
  ShowText(visit.line, "`7" + kCrLf + kCrLf);
  // Trimming serves this test alone. The text is searched as typed, because a closing blank
  // matches the end of a name; blanks alone would therefore match far too much.
  if (TrimBlanks(typed).empty()) return std::nullopt;
  return FindPlayerByPartialName(visit, typed);
}

}  // namespace wmbls
