// The greeting cards: a caller at popularity 9 invites a player of the
// other sex to their room; the invited player answers at the counter.
#include "common/news.h"
#include "common/text.h"
#include "gamedata/deliveries.h"
#include "gamedata/mail.h"
#include "gamedata/pending.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "shop/answer_prompt.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

namespace wmbls {
namespace {

// Turns the caller away when the choice cannot be invited; true if so.
bool TurnedAway(CallerLine& line, const CallerRecord& caller,
                const std::optional<ConfirmedPlayer>& invitee) {
  Sex sex = SexOf(caller.player);
  // Has to come first, as the lines below read the invitee.
  if (!invitee) {
    ShowLines(line, {"`9You need to pick a fellow patient... not an imaginary friend."});
    return true;
  }
  bool sameSex = caller.player.sex == invitee->player.record.sex;
  // Tested before the sexes: callers are of their own sex, so choosing oneself would otherwise get
  // one of the same-sex answers.
  if (invitee->listedName == line.label.callerName) {
    ShowLines(line, {"`9Haven't you done enough of that?  Now's your big chance to score!"});
  } else if (sameSex && sex == Sex::kFemale) {
    ShowLines(line, {"`9I'm not EVEN going to comment on your choice.  If this wasn't a wholesome",
                     "`9family-type game I might say 'fine,' but... sorry... Better not..."});
  } else if (sameSex && sex == Sex::kMale) {
    ShowLines(line, {"`9Huh?  What!  Uh... I'm going to pretend you didn't just try that."});
  } else {
    // Nothing has been shown on this path, and the invitation goes ahead.
    return false;
  }
  return true;
}

// Changes the caller's experience in memory, puts the mail and the news into effects and returns
// the text for the caller. It writes no file itself; sending the effects is left to the counter.
std::string GoToTheRoom(const StuffTables& stuff, CallerRecord& caller,
                        const std::string& callerName, const std::string& senderName,
                        Handover& effects) {
  const std::string& me = callerName;
  effects.mail = "`3You awoke in the night to find " + me + "`3 sliding into bed with" + kCrLf +
                 "`3you.  In the dim light you can just see " + me + "`3 smile at you" + kCrLf +
                 "`3before " + me + "`3 leans over and gives you a passionate kiss." + kCrLf +
                 "`3What happened after that is left to your imagination..." + kCrLf + kCrLf;
  effects.news = NewsEntry({"`@!!! `!" + me + "`3 got laid by `!" + senderName + "`3 today."}, 1);
  // Three times the experience of the caller's level: if the table gives 150, the gain is 450. The
  // same whole number is added and shown, so the two cannot differ.
  int32_t gain = ToInt32(3.0 * ExperienceAtLevel(stuff, caller.level));
  caller.experience.Add(gain);
  // There is no blank after "You gained" because NumberText puts one before the number.
  return kCrLf + "`9You leave the Wimblestall for a while to go to " + senderName + "`9's room." +
         kCrLf + "`9You crawl into the bed.  " + senderName + "`9 wakes up, smiles, kisses you," +
         kCrLf + "`9and then the fun begins... `2(You gained" + NumberText(gain) + " experience)." +
         kCrLf;
}

// Takes no caller record, since refusing costs and earns nothing; only the sender's mail and the
// news are filled in.
std::string RefuseTheOffer(const std::string& callerName, const std::string& senderName,
                           Handover& effects) {
  effects.mail = "`3You were TURNED DOWN by " + callerName + "`3.  Sorry." + kCrLf + kCrLf;
  effects.news = NewsEntry(
      {"`#!!! `6" + senderName + "`3 got TURNED DOWN by `6" + callerName + "`3 today."}, 1);
  return "`9Okay, " + senderName + " will be notified that you said 'no.'" + kCrLf;
}

}  // namespace

// Runs from the popularity check through the choice of a player to the sale of the delivery. Each
// path that returns goes back to the prompt; only a sale that could not be begun leaves by an
// exception.
CommandResult SendInvitation(ShopVisit& visit) {
  if (MarkerValue(visit.caller.player, ShopMarker::kPopularity) < 9) {
    ShowLines(visit.line,
              {"`3 You start to look at the cards but then you realize that everybody",
               "`3 will think you're weird or something. `2(You need Popularity of 9)"});
    return CommandResult::kPromptAgain;
  }
  ShowLines(visit.line, {"`4You step over to the gretting cards section.  All those romantic cards",
                         "`4bring back that old wish of yours to invite somebody special"});
  ShowText(visit.line, "`4to your room tonight.  Invite somebody to your room? `@(Y/n): `6");
  std::string answer = AskYesNo(visit.line);
  ShowText(visit.line, kCrLf);
  // Only "N" stops here, so whatever else AskYesNo returns counts as yes.
  if (answer == "N") return CommandResult::kPromptAgain;

  ShowLines(visit.line, {"`@Feeling warm about all the gifts you have been given, you think of the",
                         "`@one who gave you the most... but the choice is entirely yours."});
  std::optional<ConfirmedPlayer> invitee =
      AskForPlayer(visit, "`3Who will you invite to your room? (full or partial name): ");
  if (TurnedAway(visit.line, visit.caller, invitee)) return CommandResult::kPromptAgain;
  // A reference into invitee, which lives until the end of the function, so it stays valid through
  // the sale and the messages after it.
  const FoundPlayer& invited = invitee->player;

  // The invitation is paid for with the popularity: the two are made in
  // one step.
  std::string room = SexOf(visit.caller.player) == Sex::kFemale ? "her" : "his";
  // Kept to put the popularity back if the sale fails, so it must be taken before the marker is
  // changed.
  PlayerRecord copy = visit.caller.player;
  // The record as it stood before the payment, which SellDelivery gets along with the changed
  // caller. Moved below SetMarker, it would already hold the '0' and the two would no longer
  // differ.
  std::string before = CallerRecordBytes(visit.caller, visit.label.callerName);
  // Set before the sale, so that the caller's record handed to SellDelivery already carries the
  // payment. A popularity of 9 drops to 0, and a second invitation has to wait until it is 9
  // again.
  SetMarker(visit.caller.player, ShopMarker::kPopularity, '0');
  std::string hintWaits;
  try {
    // Leaves the invitation in the invitee's delivery file and the hint in their mail. A text
    // returned here means that the invitation was left but the hint still waits.
    hintWaits = SellDelivery(
        visit.files, visit.caller, visit.label.callerName, invited.recordNumber,
        DeliveryRecordText(Delivery{.sender = visit.caller.recordNumber,
                                    .senderName = visit.label.callerName,
                                    .kind = DeliveryKind::kInvitation,
                                    .message = "`3" + visit.label.callerName +
                                               "`3 invites you to a night of FUN in " + room +
                                               " room."}),
        before,
        "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's VERY important..." +
            kCrLf + "    " + kCrLf);
  } catch (const ChangeNotBegun&) {
    // The caller's copy in memory is saved on the way out, so without this the popularity would be
    // lost for an invitation nobody received.
    visit.caller.player = copy;  // the visit ends before the invitation was left
    throw;
  } catch (const StepNotMade& error) {
    // Not left: the popularity is kept, the caller told, the sysop shown why.
    visit.caller.player = copy;
    ShowText(visit.line, kCrLf);
    // The caller sees only Glitch's excuse; the file name and the error text go to the local
    // screen for the sysop.
    SayStockRoomJammed(visit.line, visit.caller.address, kNoOrdersNow);
    WriteLocalLine(visit.line, "Sysop: an invitation could not be left in " +
                                   DeliveryFileName(visit.files.paths, invited.recordNumber) +
                                   "; nothing was charged.");
    WriteLocalLine(visit.line, error.what());
    return CommandResult::kPromptAgain;
  }
  // A waiting hint does not undo the sale: the popularity stays spent and the caller gets the
  // usual closing words.
  if (!hintWaits.empty()) TellSysopLinesWait(visit.line, "the hint of this sale", hintWaits);
  ShowText(visit.line, kCrLf);
  ShowLines(visit.line, {"`9Okay... when " + invited.record.name +
                         "`9 talks to Glitch, you might get a visitor."});
  return CommandResult::kPromptAgain;
}

// Returns the text to show the caller and leaves the mail and news in effects. The caller's record
// changes only when the offer is accepted.
std::string AnswerInvitation(ShopVisit& visit, int senderNumber, const std::string& senderName,
                             Handover& effects) {
  static_cast<void>(senderNumber);  // the counter mails the sender of the delivery
  std::string answer = AskOneOrTwo(visit.line, "Go to " + senderName + "`3's room right now",
                                   "Refuse the offer", true);
  // Any answer but "1" refuses, so nobody goes to the room without having chosen it.
  return answer == "1"
             ? GoToTheRoom(visit.stuff, visit.caller, visit.label.callerName, senderName, effects)
             : RefuseTheOffer(visit.label.callerName, senderName, effects);
}

}  // namespace wmbls
