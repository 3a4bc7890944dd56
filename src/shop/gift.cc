// Buying a gift at the counter: the recipient, the purchase screen and the
// purchase itself, which Glitch keeps until the recipient talks to him.
#include <array>
#include <optional>
#include <string>

#include "common/text.h"
#include "gamedata/deliveries.h"
#include "gamedata/pending.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "platform/disk.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

namespace wmbls {
namespace {

using enum CommandResult;

// One gift of a list: its menu line, and the message Glitch shows the
// recipient, with the giver's name between the two parts.
struct Gift {
  const char* menuLine;
  const char* messageBefore;
  const char* messageAfter;
};

// Romantic gifts, for a recipient of the other sex (delivery kind "1").
constexpr std::array<Gift, 4> kOtherSexGifts = {{
    {"      `9(`!1`9) A Romantic Card", "`3Glitch gives you a romantic card, a gift from ", "`3."},
    {"      `9(`!2`9) A Red Rose", "`3Glitch carefully hands you a red rose, left for you by ",
     "`3."},
    {"      `9(`!3`9) A Cool Balloon", "`3Glitch inflates a silver balloon and says it's from ",
     "`3."},
    {"      `9(`!4`9) One Dozen Roses",
     "`3Glitch gives you a dozen red roses that are a gift from ", "`3."},
}};

// Nasty gifts, for a recipient of the same sex (delivery kind "2").
constexpr std::array<Gift, 4> kSameSexGifts = {{
    {"      `9(`!1`9) A Brick", "`2Glitch throws a brick at you and says that it's a gift from ",
     "`2."},
    {"      `9(`!2`9) Adult Diapers", "`2Glitch smiles and gives you a box of Adult Diapers from ",
     "`2."},
    {"      `9(`!3`9) A Dead Flower", "`2Glitch gives you a dead flower, a gift from ", "`2."},
    {"      `9(`!4`9) A Stink Bomb", "`2Glitch tosses a stink bomb at you - a gift from ", "`2."},
}};

// The recipient's sex letter as stored against the caller's upper-case one.
bool SameSex(const CallerRecord& caller, const FoundPlayer& recipient) {
  return caller.player.sex == recipient.record.sex;
}

const std::array<Gift, 4>& GiftList(const CallerRecord& caller, const FoundPlayer& recipient) {
  return SameSex(caller, recipient) ? kSameSexGifts : kOtherSexGifts;
}

char Today(Clock& clock) { return TodayDayDigit(clock)[0]; }

// A purchase of the list's gifts in order, one to four, earns a refund:
// returns it when the run is complete, already added to the caller's money.
std::optional<int32_t> ContinueRun(CallerRecord& caller, const FoundPlayer& recipient, int gift,
                                   int32_t price) {
  ShopMarker run =
      SameSex(caller, recipient) ? ShopMarker::kGiftRunSameSex : ShopMarker::kGiftRunOtherSex;
  if (GetMarker(caller.player, run) != static_cast<char>('0' + gift)) return std::nullopt;
  int next = gift + 1;
  std::optional<int32_t> refund;
  if (next > 4) {
    next = 1;
    refund = ToInt32(2.0 * price);
    caller.moneyOnHand.Add(*refund);
  }
  SetMarkerValue(caller.player, run, next);
  return refund;
}

// The delivery could not be written: nothing has been charged. The caller
// hears it from Glitch; the sysop sees why.
void TurnOrderAway(ShopVisit& visit, const std::string& path, const FileError& error) {
  SayStockRoomJammed(visit.line, visit.caller.address, kNoOrdersNow);
  ShowText(visit.line, "`9He pushes your money back across the counter." + kCrLf);
  WriteLocalLine(visit.line,
                 "Sysop: a gift could not be left in " + path + "; nothing was charged.");
  WriteLocalLine(visit.line, error.what());
  ShowText(visit.line, kCrLf);
  PressAnyKey(visit.line);
}

}  // namespace

CommandResult ChooseRecipient(ShopVisit& visit) {
  if (GetMarker(visit.caller.player, ShopMarker::kGiftDayMark) == Today(visit.timer.clock)) {
    ShowText(visit.line,
             "`9Glitch says he has more important customers to attend to.  Sorry." + kCrLf);
    return kPromptAgain;
  }
  std::optional<ConfirmedPlayer> chosen =
      AskForPlayer(visit, "`3Who are you shopping for? (full or partial name): ");
  if (!chosen) {
    ShowText(visit.line, "`9Glitch tells you that he has never seen that patient." + kCrLf);
    return kPromptAgain;
  }
  if (chosen->listedName == visit.label.callerName) {
    ShowText(
        visit.line,
        "`9Glitch gives you a funny look and tells you not to buy a gift for yourself." + kCrLf);
    return kPromptAgain;
  }
  visit.chosenPlayer = chosen->player;
  return kBuying;
}

void ShowPurchaseScreen(ShopVisit& visit) {
  ShowText(visit.line,
           "`6 'I can help you with that,'`9 Glitch says.  `6'Here are a few things I can" + kCrLf);
  ShowText(visit.line, "`6 suggest for " + visit.chosenPlayer.record.name +
                           "`6 as a gift... Take your pick.'  `9You nod and" + kCrLf);
  ShowText(visit.line, "`9 look over the small list of suggestions." + kCrLf);
  ShowSeparator(visit.line);
  for (const Gift& gift : GiftList(visit.caller, visit.chosenPlayer))
    ShowText(visit.line, gift.menuLine + kCrLf);
  ShowText(visit.line, "      `9(`!0`9) Nothing (cancel)" + kCrLf);
}

CommandResult BuyGift(ShopVisit& visit, int gift) {
  if (gift < 1 || gift > 4) return kCounter;
  int32_t price = PriceAtLevel(visit.stuff, visit.caller.level);
  ShowText(visit.line, "`@Glitch explains that it will cost" + NumberText(price) + " " +
                           kCurrencyName + "." + kCrLf);
  ShowText(visit.line, "`@Will you pay that? (Y/n): ");
  std::string answer = AskYesNo(visit.line);
  ShowText(visit.line, kCrLf);
  if (answer == "N") return kCounter;

  if (price > visit.caller.moneyOnHand.Value()) {
    ShowText(visit.line, "`5You turn your pockets inside out and still can't find enough money." +
                             kCrLf + kCrLf);
    PressAnyKey(visit.line);
    return kCounter;
  }
  // The gift and its payment are made in one step: a sale of the module's
  // own goes to the disk first, then the delivery, then the caller's
  // record, flushed. A failed delivery charges nothing, and a crash
  // anywhere is settled at the caller's next start (charged when the
  // delivery was left, dropped when not), so it cannot leave a gift
  // delivered and still paid for by nobody.
  const Gift& chosen = GiftList(visit.caller, visit.chosenPlayer)[static_cast<size_t>(gift - 1)];
  PlayerRecord copy = visit.caller.player;
  DecimalField money = visit.caller.moneyOnHand;
  std::string before = CallerRecordBytes(visit.caller, visit.label.callerName);
  SetMarker(visit.caller.player, ShopMarker::kGiftDayMark, Today(visit.timer.clock));
  visit.caller.moneyOnHand.Add(-price);
  std::optional<int32_t> refund = ContinueRun(visit.caller, visit.chosenPlayer, gift, price);
  std::string hintWaits;
  try {
    hintWaits = SellDelivery(
        visit.files, visit.caller, visit.label.callerName, visit.chosenPlayer.recordNumber,
        DeliveryRecordText(Delivery{
            .sender = visit.caller.recordNumber,
            .senderName = visit.label.callerName,
            .kind = SameSex(visit.caller, visit.chosenPlayer) ? DeliveryKind::kNastyGift
                                                              : DeliveryKind::kRomanticGift,
            .item = gift,
            .message = chosen.messageBefore + visit.label.callerName + chosen.messageAfter}),
        before,
        "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important..." + kCrLf +
            "    " + kCrLf);
  } catch (const StepNotMade& error) {
    visit.caller.player = copy;
    visit.caller.moneyOnHand = money;
    TurnOrderAway(visit, DeliveryFileName(visit.files.paths, visit.chosenPlayer.recordNumber),
                  error);
    return kCounter;
  } catch (const ChangeNotBegun&) {
    // The visit ends before the delivery was left: nothing is charged. (Cut
    // short once it was left, the sale stands, charged as the copy says.)
    visit.caller.player = copy;
    visit.caller.moneyOnHand = money;
    throw;
  }

  // Sold and paid for; only the hint waits for the recipient's mail box,
  // and goes with the caller's next change or next start.
  if (!hintWaits.empty()) TellSysopLinesWait(visit.line, "the hint of this sale", hintWaits);

  const PlayerRecord& recipient = visit.chosenPlayer.record;
  ShowText(visit.line,
           "`@Glitch is only too happy to sell you the item.  He keeps it to give to " + kCrLf);
  ShowText(visit.line, recipient.name + "`@ the next time he sees " +
                           (SexOf(recipient) == Sex::kFemale ? "her" : "him") + "." + kCrLf);
  if (refund) {
    ShowText(visit.line, "`@Glitch appreciates your business and gives you a`5" +
                             NumberText(*refund) + " `@ " + kCurrencyUnit + " Refund!" + kCrLf);
  }
  ShowText(visit.line, kCrLf);
  PressAnyKey(visit.line);
  return kCounter;
}

}  // namespace wmbls
