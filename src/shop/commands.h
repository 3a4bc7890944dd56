// The shop's commands at the counter and the purchase screen, as the
// location loop calls them. Each returns the loop's CommandResult.
#pragma once

#include <string>

#include "shop/location_loop.h"

namespace wmbls {

struct Visit;
struct Handover;

// "B": the recipient of a gift (in chosenPlayer); kBuying when one was
// chosen.
CommandResult ChooseRecipient(Visit& visit);
// The body of the purchase screen (location 3).
void ShowPurchaseScreen(Visit& visit);
// "1" to "4" at the purchase screen.
CommandResult BuyGift(Visit& visit, int gift);

// "T": the deliveries, then Glitch's survey.
CommandResult TalkToGlitch(Visit& visit);
// The deliveries waiting for the caller, one screen each.
void VisitCounter(Visit& visit);
// The survey question of the day.
void RunSurvey(Visit& visit);

// "G": the greeting cards and the invitation.
CommandResult SendInvitation(Visit& visit);
// The answer to an invitation found at the counter: the mail, the news and
// the caller's experience it gives go into `effects` and the copy; returns
// what the caller is told once they are made.
std::string AnswerInvitation(Visit& visit, int senderNumber, const std::string& senderName,
                             Handover& effects);

// "E" at the counter.
CommandResult UseSpinningDoor(Visit& visit);

}  // namespace wmbls
