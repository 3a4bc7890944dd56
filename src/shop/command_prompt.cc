// The shop's command prompt: the key list of the place, one key read, and
// the command the table gives it.
#include <optional>
#include <string>

#include "common/text.h"
#include "shop/command_table.h"
#include "shop/location_loop.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

void ShowPrompt(ShopVisit& visit, const std::string& keys) {
  std::string timeText =
      TrimTrailingBlanks(StatusTimeText(visit.timer.minutesLeft, visit.timer.secondsLeft));
  ShowText(visit.line, "`9 Time Left: `2" + timeText + "`7 - " + "`9 " + kCurrencyName +
                           ": `2" + visit.caller.moneyOnHand.Text() + "`7 - " +
                           "`9 Your Command? `7");
  std::string allButLast = keys.empty() ? "" : keys.substr(0, keys.size() - 1);
  std::string last = keys.empty() ? "" : keys.substr(keys.size() - 1);
  ShowText(visit.line, "`1[`3" + allButLast + "`!" + last + "`1]: `$");
}

// The key in upper case, or nothing when the sysop ended a chat; the sysop
// may chat while the prompt waits.
std::optional<std::string> ReadCommandKey(CallerLine& line) {
  line.chat = ChatMode::kOffered;
  std::optional<std::string> key = WaitKeyOrChatEnd(line);
  line.chat = ChatMode::kOff;
  if (!key) return std::nullopt;
  return key->empty() ? "" : std::string(1, FoldUpper((*key)[0]));
}

}  // namespace

CommandResult RunShopCommand(ShopVisit& visit, ShopPlace place) {
  const std::string keys = KeyListAt(place);
  ShowPrompt(visit, keys);
  std::optional<std::string> read = ReadCommandKey(visit.line);
  ShowText(visit.line, kCrLf);
  // A chat's end draws the place again.
  if (!read) {
    ShowText(visit.line, kCrLf);
    return CommandResult::kRedraw;
  }
  std::string key = *read;
  // Enter takes the last key of the list.
  if ((key.empty() || key == "\r") && !keys.empty()) key = keys.substr(keys.size() - 1);
  ShowText(visit.line, kCrLf);
  return RunCommandAt(visit, place, key.empty() ? '\0' : key[0]);
}

}  // namespace wmbls
