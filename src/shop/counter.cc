// The counter: Glitch hands over the gifts and invitations that other
// players left in the caller's delivery file.
#include <algorithm>
#include <array>

#include "common/text.h"
#include "gamedata/deliveries.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/pending.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "session/timer.h"
#include "shop/answer_prompt.h"
#include "shop/commands.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

// The sender's mail after a romantic gift, by item; the caller's name comes
// first.
const std::array<const char*, 4> kAcceptedReplies = {
    "`0 was very happy to get the card you sent.",
    "`0 promptly put the rose you sent in water.",
    "`0 was overjoyed to get the balloon you sent.",
    "`0 smiled and kept the dozen roses you sent.",
};
const std::array<const char*, 4> kRefusedReplies = {
    "`0 told Glitch to destroy the card you bought...",
    "`0 didn't want the rose you bought.",
    "`0 crushed the balloon and just laughed at you.",
    "`0 stomped all over the roses then threw away the remains.",
};

// The sender's mail after a nasty gift, by item: the caller's name stands
// between the two fragments.
const std::array<std::array<const char*, 2>, 4> kNastyReports = {{
    {"`#Glitch hit ", "`# in the head with the brick you bought."},
    {"`#Laughing, Glitch gave ", "`# the Adult Diapers you bought."},
    {"`#", "`# wasn't very happy to get your dead flower gift."},
    {"`#Your stink bomb gift had quite an effect on ", "`#."},
}};

// A reply to the sender: one line, followed in the mail by an empty line.
std::string Reply(const std::string& line) { return line + kCrLf + kCrLf; }

void ChangePopularity(CallerRecord& caller, int change) {
  int popularity = MarkerValue(caller.player, ShopMarker::kPopularity) + change;
  SetMarkerValue(caller.player, ShopMarker::kPopularity, std::clamp(popularity, 0, 9));
}

void HandOverRomanticGift(CallerLine& line, CallerRecord& caller, const Delivery& delivery,
                          Handover& effects) {
  bool accepted =
      AskOneOrTwo(line, "Happily accept the gift", "Tell Glitch you don't want it", false) == "1";
  if (delivery.item != 0) {
    const auto& replies = accepted ? kAcceptedReplies : kRefusedReplies;
    effects.mail =
        Reply("`0" + line.label.callerName + replies[static_cast<size_t>(delivery.item - 1)]);
  }
  if (accepted) ChangePopularity(caller, +1);
}

void HandOverNastyGift(CallerRecord& caller, const std::string& callerName,
                       const Delivery& delivery, Handover& effects) {
  if (delivery.item != 0) {
    const auto& report = kNastyReports[static_cast<size_t>(delivery.item - 1)];
    effects.mail = Reply(report[0] + callerName + report[1]);
  }
  ChangePopularity(caller, -1);
}

// Glitch cannot get at the stock room: a lock another process held all
// through the wait. The talk ends there, and the caller is told to come
// back.
void StockRoomJammed(ShopVisit& visit) {
  ShowText(visit.line, kCrLf);
  SayStockRoomJammed(visit.line, visit.caller.address, kTryAgainLater);
  ShowText(visit.line, kCrLf);
  PressAnyKey(visit.line);
}

// The sysop's lines when a talk ends early for a lock (`why` names it).
void TellSysopTalkEnded(ShopVisit& visit, const std::string& why) {
  WriteLocalLine(visit.line, "Sysop: the talk ended early; what is left waits for the next one.");
  WriteLocalLine(visit.line, why);
}

// One delivery: shown, answered, and then handed over on the disk in one
// step, so that a visit cut short gives it whole or leaves it for the next
// talk. What the caller is told of the outcome follows the step. False when
// a lock another process held ended the talk (the caller has been told).
bool HandOver(ShopVisit& visit, const Delivery& delivery, const std::string& snapshot) {
  DrawStatusLine(visit.line);
  ShowText(visit.line, kCrLf + "`9You step up to the counter to talk to glitch." + kCrLf +
                           delivery.message + kCrLf + kCrLf);
  PlayerRecord copy = visit.caller.player;
  DecimalField experience = visit.caller.experience;
  std::string before = CallerRecordBytes(visit.caller, visit.label.callerName);
  Handover effects;
  std::string told;
  switch (delivery.kind) {
    case DeliveryKind::kRomanticGift:
      HandOverRomanticGift(visit.line, visit.caller, delivery, effects);
      break;
    case DeliveryKind::kNastyGift:
      HandOverNastyGift(visit.caller, visit.label.callerName, delivery, effects);
      break;
    case DeliveryKind::kInvitation:
      told = AnswerInvitation(visit, delivery.sender, delivery.senderName, effects);
      break;
    case DeliveryKind::kHandedOver:
      break;  // never among the deliveries waiting
  }
  std::string linesWait;
  try {
    linesWait = GiveDelivery(visit.files, visit.caller, visit.label.callerName, delivery, snapshot,
                             before, effects);
  } catch (const ChangeNotBegun&) {
    visit.caller.player = copy;  // the visit ends before the hand-over began
    visit.caller.experience = experience;
    throw;
  } catch (const StepNotMade& error) {
    visit.caller.player = copy;
    visit.caller.experience = experience;
    if (!error.LockHeld()) throw;
    // Not handed over: it waits for the next talk, as the rest does.
    TellSysopTalkEnded(visit, error.what());
    StockRoomJammed(visit);
    return false;
  }
  if (linesWait.empty()) {
    ShowText(visit.line, told + kCrLf + kCrLf);
    PressAnyKey(visit.line);
    return true;
  }
  // Handed over, its outcome the caller's; only the reply or the news waits
  // for its lock. A next hand-over would wait for it first: the talk ends.
  ShowText(visit.line, told + kCrLf);
  TellSysopLinesWait(visit.line, "the reply or the news of this hand-over", linesWait);
  StockRoomJammed(visit);
  return false;
}

}  // namespace

bool VisitCounter(ShopVisit& visit) {
  // Senders append whole records under the file's lock, so the snapshot
  // holds only whole records unless the file was damaged; what cannot be
  // read as records is dropped and the sysop told. Each delivery is marked
  // in the file as handed over in the step that gives it; records appended
  // while the caller answers stay for the next talk, and only what this
  // talk read is taken out, once every record is done. A talk that ends
  // early leaves what it has not handed over.
  std::string path = DeliveryFileName(visit.files.paths, visit.caller.recordNumber);
  std::string snapshot;
  try {
    snapshot = visit.files.disk.ReadLocked(path);
  } catch (const LockNotHad& error) {
    TellSysopTalkEnded(visit, error.what());
    StockRoomJammed(visit);
    return false;
  }
  DeliveryScan scan = ScanDeliveries(snapshot);
  for (const std::string& note : scan.damage) {
    std::string report = "Sysop: broken delivery in " + path;
    report += ", " + note + ".";
    WriteLocalLine(visit.line, report);
  }
  for (const Delivery& delivery : scan.deliveries) {
    SafePoint(visit.timer);
    if (!HandOver(visit, delivery, snapshot)) return false;
  }
  try {
    TidyDeliveries(visit.files, visit.caller.recordNumber, snapshot.size());
  } catch (const LockNotHad& error) {
    // Everything is handed over; what was marked so is taken out at the
    // next talk instead.
    WriteLocalLine(visit.line, "Sysop: the deliveries handed over stay marked in " + path +
                                   " until the next talk.");
    WriteLocalLine(visit.line, error.what());
  }
  return true;
}

}  // namespace wmbls
