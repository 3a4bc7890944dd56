// The shop's command prompt and the table of what each key does where.
#include <string>

#include "common/text.h"
#include "gamedata/visit.h"
#include "listings/listings.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

using namespace CommandResult;

void ShowPrompt(Visit& visit) {
  std::string timeText = TrimTrailingBlanks(StatusTimeText(visit.minutesLeft, visit.secondsLeft));
  ShowText(visit, "`9 Time Left: `2" + timeText + "`7 - " + "`9 " + visit.currencyName + ": `2" +
                      visit.callerPlayer.moneyOnHand + "`7 - " + "`9 Your Command? `7");
  const std::string& keys = visit.commandKeys;
  std::string allButLast = keys.empty() ? "" : keys.substr(0, keys.size() - 1);
  std::string last = keys.empty() ? "" : keys.substr(keys.size() - 1);
  ShowText(visit, "`1[`3" + allButLast + "`!" + last + "`1]: `$");
}

// The key in upper case; the sysop may chat while the prompt waits.
std::string ReadCommandKey(Visit& visit) {
  visit.chatMode = 1;
  std::string key = WaitKey(visit);
  visit.chatMode = 0;
  return key.empty() ? "" : std::string(1, FoldUpper(key[0]));
}

int16_t OutsideCommand(char key) {
  switch (key) {
    case '*':
      return kLeave;
    case 'E':
      return kCounter;
    default:
      return kNoCommand;  // "S" too, though the prompt lists it
  }
}

int16_t CounterCommand(Visit& visit, char key) {
  switch (key) {
    case 'E':
      return UseSpinningDoor(visit);
    case 'G':
      return SendInvitation(visit);
    case 'T':
      return TalkToGlitch(visit);
    case 'R':
      return kOutside;
    case 'L':
      ShowPatientListing(visit);
      return kRedraw;
    case 'B':
      return ChooseRecipient(visit);
    default:
      return kNoCommand;
  }
}

// Every key but the gifts cancels the purchase.
int16_t BuyingCommand(Visit& visit, char key) {
  if (key >= '1' && key <= '4') return BuyGift(visit, key - '0');
  return kCounter;
}

int16_t RunCommand(Visit& visit, int16_t location, char key) {
  if (key == '?') return kRedraw;
  if (key == 'V') {
    ShowOwnStats(visit);
    return kRedraw;
  }
  switch (location) {
    case kOutside:
      return OutsideCommand(key);
    case kCounter:
      return CounterCommand(visit, key);
    case kBuying:
      return BuyingCommand(visit, key);
    default:
      return kNoCommand;
  }
}

}  // namespace

int16_t RunShopCommand(Visit& visit, int16_t location) {
  ShowPrompt(visit);
  std::string key = ReadCommandKey(visit);
  ShowText(visit, kCrLf);
  if ((key.empty() || key == "\r") && !visit.commandKeys.empty())
    key = visit.commandKeys.substr(visit.commandKeys.size() - 1);
  ShowText(visit, kCrLf);
  return RunCommand(visit, location, key.empty() ? '\0' : key[0]);
}

}  // namespace wmbls
