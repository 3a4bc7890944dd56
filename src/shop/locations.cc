// The three places of the shop as the caller sees them.
#include <string>
#include <string_view>

#include "common/text.h"
#include "shop/command_table.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"

namespace wmbls {
namespace {

// The lines come from MenuLinesAt, so this function knows nothing of single commands.
void ShowMenu(CallerLine& line, ShopPlace place) {
  for (const std::string& text : MenuLinesAt(place)) ShowText(line, text + kCrLf);
}

// Ends with a separator of its own, so callers go straight on to the place's body.
void ShowHeader(ShopVisit& visit, const std::string& name) {
  ShowText(visit.line, "`9The `2W`9imblestall of `2G`9limmerfold: `7" + kProgramVersion +
                           " `8-- `7Location: `%" + name + kCrLf);
  ShowSeparator(visit.line);
}

// A place's header and description, and its menu between separators.
void ShowPlace(ShopVisit& visit, const std::string& title,
               std::initializer_list<std::string> description, ShopPlace place) {
  ShowHeader(visit, title);
  ShowLines(visit.line, description);
  ShowSeparator(visit.line);
  ShowMenu(visit.line, place);
  ShowSeparator(visit.line);
}

void ShowOutside(ShopVisit& visit) {
  ShowPlace(visit, "Outside the Shop",
            {
                "`9 A spiraling sign above the door to the shop turns slowly and proclaims:",
                "`3 'Wimblestall of Glimmerfold'`9.  The store front fills the whole far wall",
                "`9 of the hallway, which is dark and empty around you.  Through the windows",
                "`9 the shop looks bright and busy, full of light and of people who seem to",
                "`9 know exactly what they came for.  Still, a little voice in the back of",
                "`9 your head tells you that things aren't all they seem to be...",
            },
            ShopPlace::kOutside);
}

// The caller's address is spliced into two of the lines, so their width varies with it while the
// line breaks stay where they are written.
void ShowCounter(ShopVisit& visit) {
  const std::string& address = visit.caller.address;
  ShowPlace(
      visit, "By the Sales Counter",
      {
          "`6 'Welcome to the Wimblestall,' `9greets the sales clerk.  He looks as if",
          "`9 he just came back from a music festival, and his shirt names a band",
          "`9 you have never heard of.  `6'Hey... " + address + "...' `9he says, then forgets",
          "`9 what he meant to tell you.  `6'Bummer.  Oh well, " + address +
              ", they call me Glitch",
          "`6 around here.  Need a hand with anything?' `9he asks, leaning on the",
          "`9 counter with a friendly, faraway smile.",
      },
      ShopPlace::kCounter);
}

// Bypasses ShowPlace because the purchase screen supplies its own body in place of a description
// and menu. A player must have been chosen before this is drawn: the location loop empties
// chosenPlayer on entering any other place, and the title would then lack a name.
void ShowBuying(ShopVisit& visit) {
  // A name can carry colour codes, as in "`4Bo`2bby"; the closing `% returns to the title's
  // colour.
  ShowHeader(visit, "Buying a Gift for " + visit.chosenPlayer.record.name + "`%");
  ShowPurchaseScreen(visit);
  ShowSeparator(visit.line);
}

}  // namespace

// The parentheses matter: they ask for 75 copies of the byte, which is a horizontal line in code
// page 437. With braces the string would hold just two characters, 75 taken as a letter and the
// line byte.
void ShowSeparator(CallerLine& line) { ShowText(line, "`6" + std::string(75, '\xC4') + kCrLf); }

// The views point at string literals, so the loop may keep one in the visit's label. With no
// default case, a compiler that checks enum switches can point out a place added later, which
// would otherwise be reported as "buying".
std::string_view PlaceName(ShopPlace place) {
  switch (place) {
    case ShopPlace::kOutside:
      return "outside";
    case ShopPlace::kCounter:
      return "counter";
    case ShopPlace::kBuying:
      break;
  }
  return "buying";
}

// The location loop calls this on entering a place and on kRedraw, but not on kPromptAgain, which
// leaves the screen as it is. A place without a case here would draw nothing.
void ShowLocation(ShopVisit& visit, ShopPlace place) {
  switch (place) {
    case ShopPlace::kOutside:
      ShowOutside(visit);
      break;
    case ShopPlace::kCounter:
      ShowCounter(visit);
      break;
    case ShopPlace::kBuying:
      ShowBuying(visit);
      break;
  }
}

}  // namespace wmbls
