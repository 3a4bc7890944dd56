#include "shop/shop_prompts.h"

#include "common/text.h"
#include "shop/player_offer.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/prompts.h"

namespace wmbls {

void ShowLines(CallerLine& line, std::initializer_list<std::string> lines) {
  for (const std::string& text : lines) ShowText(line, text + kCrLf);
}

std::optional<ConfirmedPlayer> AskForPlayer(ShopVisit& visit, const std::string& question) {
  ShowText(visit.line, question);
  DrawInputField(visit.line, 16);
  std::string typed = InputLine(visit.line, 15);
  ShowText(visit.line, "`7" + kCrLf + kCrLf);
  if (TrimBlanks(typed).empty()) return std::nullopt;
  return FindPlayerByPartialName(visit, typed);
}

}  // namespace wmbls
