// The shop's commands at the counter and the purchase screen, as the
// location loop calls them. Each returns the loop's CommandResult.
#pragma once

#include <string>

#include "shop/location_loop.h"

namespace wmbls {

struct ShopVisit;
struct Handover;

// "B": the recipient of a gift (in chosenPlayer); kBuying when one was
// chosen.
CommandResult ChooseRecipient(ShopVisit& visit);
// The body of the purchase screen (location 3).
void ShowPurchaseScreen(ShopVisit& visit);
// "1" to "4" at the purchase screen.
CommandResult BuyGift(ShopVisit& visit, int gift);

// "T": the deliveries, then Glitch's survey.
CommandResult TalkToGlitch(ShopVisit& visit);
// The deliveries waiting for the caller, one screen each. False when a
// lock that another process held ended the talk early: Glitch has told the
// caller, and what is left waits for the next talk.
bool VisitCounter(ShopVisit& visit);
// The survey question of the day.
void RunSurvey(ShopVisit& visit);

// "G": the greeting cards and the invitation.
CommandResult SendInvitation(ShopVisit& visit);
// The answer to an invitation found at the counter: the mail, the news and
// the caller's experience it gives go into `effects` and the copy; returns
// what the caller is told once they are made.
std::string AnswerInvitation(ShopVisit& visit, int senderNumber, const std::string& senderName,
                             Handover& effects);

// "E" at the counter.
CommandResult UseSpinningDoor(ShopVisit& visit);

}  // namespace wmbls
