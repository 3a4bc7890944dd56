/*
 * Answers the module's prompts one key at a time by matching the text at the end of its output.
 * Take strips escape sequences into call.plain and, once the last key's echo is in, lets React
 * pick the answer, which goes out through Type. Type clears that text, so a prompt is answered
 * once. Plan has to set the steps and the fate before a visit's first bytes are taken, and used_
 * keeps a pair from being bought twice.
 */
#include "load/caller.h"

#include <unistd.h>

#include <algorithm>

#include "common/text.h"
#include "load/load_host.h"

namespace wmbls {
namespace {

bool Ends(const Call& call, std::string_view tail) {
  return call.plain.size() >= tail.size() &&
         call.plain.compare(call.plain.size() - tail.size(), tail.size(), tail) == 0;
}

bool Holds(const Call& call, std::string_view text) {
  return call.plain.find(text) != std::string::npos;
}

}  // namespace

std::string Describe(const Call& call) {
  std::string tail =
      call.plain.size() > 160 ? call.plain.substr(call.plain.size() - 160) : call.plain;
  // Control bytes become dots to keep the report on one line; the cast spares bytes from 128 up,
  // which a signed char would make negative.
  for (char& c : tail)
    if (static_cast<unsigned char>(c) < 32) c = '.';
  return "the visit of " + LoadPatientName(call.patient) + " on node " + std::to_string(call.node) +
         " (last seen: \"" + tail + "\")";
}

ScriptedCaller::ScriptedCaller(const LoadOptions& options, std::mt19937_64& random,
                               LoadJournal& journal, LoadFigures& figures, VisitKeeper& keeper)
    : options_(options),
      random_(random),
      journal_(journal),
      figures_(figures),
      keeper_(keeper),
      used_(static_cast<size_t>(options.patients) + 1,
            std::vector<bool>(static_cast<size_t>(options.patients) + 1, false)) {}

// A recipient this buyer has not bought for yet, or 0.
int ScriptedCaller::FreshRecipient(int buyer) {
  std::vector<bool>& used = used_[static_cast<size_t>(buyer)];
  // Random tries spread the gifts; the scan then finds a free recipient if there is one, so 0
  // means the buyer has used them all.
  for (int tries = 0; tries < 20; ++tries) {
    int r = Draw(random_, 1, options_.patients);
    if (r != buyer && !used[static_cast<size_t>(r)]) return r;
  }
  for (int r = 1; r <= options_.patients; ++r)
    if (r != buyer && !used[static_cast<size_t>(r)]) return r;
  return 0;
}

void ScriptedCaller::Plan(Call& call) {
  call.plan.clear();
  if (call.settling) return;
  // Each kind of step is drawn on its own, so a plan holds it at most once and can be empty, in
  // 0.1 * 0.2 * 0.75 = 1.5 % of visits.
  if (Draw(random_, 0, 99) < 90) call.plan.push_back(Step::kBuy);
  if (Draw(random_, 0, 99) < 80) call.plan.push_back(Step::kTalk);
  if (Draw(random_, 0, 99) < 25) call.plan.push_back(Step::kList);
  std::shuffle(call.plan.begin(), call.plan.end(), random_);
  int roll = Draw(random_, 0, 99);
  call.fate = Fate::kNone;
  call.fateKey = Draw(random_, 1, 40);
  bool buys = std::find(call.plan.begin(), call.plan.end(), Step::kBuy) != call.plan.end();
  bool talks = std::find(call.plan.begin(), call.plan.end(), Step::kTalk) != call.plan.end();
  // With kills 10 and hangups 5, rolls 0 to 9 kill, 10 to 14 hang up and the rest leave the visit
  // alone. A place the plan does not reach falls back to a key: where = 2 without a talk becomes
  // kKillAtKey.
  if (roll < options_.kills) {
    int where = Draw(random_, 0, 3);
    call.fate = where <= 1 && buys    ? Fate::kKillNearSale
                : where == 2 && talks ? Fate::kKillInTalk
                                      : Fate::kKillAtKey;
  } else if (roll < options_.kills + options_.hangups) {
    call.fate = Draw(random_, 0, 1) == 0 && talks ? Fate::kHangUpInTalk : Fate::kHangUpAtKey;
  }
}

void ScriptedCaller::Type(Call& call, char key) {
  call.plain.clear();
  call.keyAt = LoadClock::now();
  // Only printable keys are timed and waited for; after a carriage return echoKey is 0 and the
  // next bytes may be answered at once.
  call.echoKey = key >= 32 && key < 127 ? key : 0;
  if (write(call.toModule, &key, 1) != 1) return;  // the visit is ending; its end tells
  ++call.keys;
  if (call.fired) return;
  if (call.fate == Fate::kKillAtKey && call.keys == call.fateKey) keeper_.KillWithin(call, 0.002);
  if (call.fate == Fate::kHangUpAtKey && call.keys == call.fateKey) keeper_.HangUp(call);
}

void ScriptedCaller::Take(Call& call, std::string_view bytes) {
  auto now = LoadClock::now();
  call.lastProgress = now;
  if (call.echoKey != 0 && bytes.find(call.echoKey) != std::string_view::npos) {
    figures_.echo.Add(Seconds(now - call.keyAt));
    call.echoKey = 0;
  }
  // The state lives in the call because a sequence can be split between two reads: in ESC [ 1 m
  // the '1' leaves it at 2 and the 'm' ends it.
  for (char c : bytes) {
    if (call.escape == 1) {
      call.escape = c == '[' ? 2 : 0;
    } else if (call.escape == 2) {
      if (c >= 0x40 && c <= 0x7e) call.escape = 0;
    } else if (c == '\x1b') {
      call.escape = 1;
    } else {
      call.plain += c;
    }
  }
  // A key sent before the echo came would overwrite keyAt and echoKey and lose the sample.
  if (call.echoKey == 0) React(call);
}

Purchase* ScriptedCaller::Buying(Call& call) {
  return call.purchase >= 0 ? &journal_.purchases[static_cast<size_t>(call.purchase)] : nullptr;
}

void ScriptedCaller::React(Call& call) {
  Purchase* purchase = Buying(call);
  // The sale's text stays in plain until the next key, so saleShown keeps it from being counted
  // again. A delay of 0.018 s moves a mean of 0.002 by 0.016 / 16, to 0.003.
  if (purchase != nullptr && !purchase->saleShown &&
      Holds(call, "Glitch is only too happy to sell you the item")) {
    purchase->saleShown = true;
    ++figures_.sales;
    // A running mean, for the moment of the kills near a sale.
    saleDelay_ += (Seconds(LoadClock::now() - call.payAt) - saleDelay_) / 16;
  }
  if (Holds(call, "You step up to the counter to talk to glitch.")) {
    if (call.fate == Fate::kKillInTalk) keeper_.KillWithin(call, 0.002);
  }
  if (Ends(call, "PresS AnY KeY To ContinuE\xAF\xAF\xAF")) {
    if (purchase != nullptr && purchase->saleShown) call.purchase = -1;
    if (Holds(call, "You step up to the counter")) ++figures_.handOvers;
    Type(call, 'x');
  } else if (Ends(call, "]: ")) {
    Command(call);
  } else if (!call.typing.empty() && Ends(call, "\xDE\b")) {
    char next = call.typing[0];
    call.typing.erase(0, 1);
    Type(call, next);
  } else if (call.target != 0 && call.typing.empty() && Holds(call, "Who are you shopping") &&
             Ends(call, "\xDE\b")) {
    // The carriage return counts as the name's last letter; the rest goes out one key at a time
    // through the branch above.
    call.typing = LoadPatientName(call.target) + "\r";
    Type(call, call.typing[0]);
    call.typing.erase(0, 1);
  } else if (Holds(call, "Do you mean ") && Ends(call, "? ")) {
    Confirm(call);
  } else if (Ends(call, "(Y/n): ")) {
    Pay(call);
  } else if (Ends(call, "-----> ")) {
    Type(call, static_cast<char>('1' + Draw(random_, 0, 2)));
  } else if (Holds(call, "Happily accept the gift") && Ends(call, "---> ")) {
    Answer(call);
  }
}

void ScriptedCaller::Command(Call& call) {
  if (Holds(call, "[SE*]")) {
    bool done = call.nextStep >= call.plan.size();
    if (done) call.pssKiB = std::max(call.pssKiB, SampledPss(call.pid));
    call.left = done;
    Type(call, done ? '*' : 'E');
  } else if (Holds(call, "[12340]")) {
    Purchase* purchase = Buying(call);
    if (purchase == nullptr) {
      Type(call, '0');
      return;
    }
    // Gift 1 is never bought, so that no run of four ever pays a refund.
    purchase->item = Draw(random_, 2, 4);
    Type(call, static_cast<char>('0' + purchase->item));
  } else if (Holds(call, "[BELTGR]")) {
    call.pssKiB = std::max(call.pssKiB, SampledPss(call.pid));
    call.target = 0;
    call.purchase = -1;
    if (call.nextStep >= call.plan.size()) {
      Type(call, 'R');
      return;
    }
    switch (call.plan[call.nextStep++]) {
      case Step::kBuy:
        // With nobody left to buy for, the step becomes a listing, and target 0 keeps React from
        // typing a name.
        call.target = FreshRecipient(call.patient);
        Type(call, call.target != 0 ? 'B' : 'L');
        break;
      case Step::kTalk:
        Type(call, 'T');
        break;
      case Step::kList:
        Type(call, 'L');
        break;
    }
  } else {
    keeper_.Problem(Describe(call) + ": a command prompt of no known place");
    keeper_.Kill(call);
  }
}

void ScriptedCaller::Confirm(Call& call) {
  std::string wanted = "Do you mean " + LoadPatientName(call.target) + " (Y/N)? ";
  bool it = call.target != 0 && Ends(call, wanted);
  // The purchase is noted before the 'Y' goes out, so a visit killed later still has its entry.
  // The pair stays used even if nothing is paid.
  if (it) {
    used_[static_cast<size_t>(call.patient)][static_cast<size_t>(call.target)] = true;
    call.purchase = static_cast<int>(journal_.purchases.size());
    Purchase purchase;
    purchase.buyer = call.patient;
    purchase.recipient = call.target;
    journal_.purchases.push_back(purchase);
  }
  Type(call, it ? 'Y' : 'N');
}

void ScriptedCaller::Pay(Call& call) {
  size_t cost = call.plain.rfind("it will cost");
  if (cost != std::string::npos) {
    // The 12 skips the length of "it will cost"; a journal price of 0 means none was named yet.
    auto price = static_cast<int32_t>(ValueOf(call.plain.substr(cost + 12)));
    if (journal_.price != 0 && journal_.price != price)
      keeper_.Problem("Glitch named the price " + std::to_string(price) + " after " +
                      std::to_string(journal_.price));
    journal_.price = price;
  }
  call.payAt = LoadClock::now();
  Type(call, 'Y');
  // The window opens after the 'Y' and reaches past the mean delay, 0.003 s for a mean of 0.002,
  // so the kill can fall on either side of the sale.
  if (call.fate == Fate::kKillNearSale)
    keeper_.KillWithin(call, std::max(0.0005, 1.5 * saleDelay_));
}

// A romantic gift: the answer the ledger expects of these two.
void ScriptedCaller::Answer(Call& call) {
  size_t from = call.plain.rfind("Pat");
  int sender = from == std::string::npos ? 0 : LoadPatientNumber(call.plain.substr(from, 7));
  if (sender == 0) keeper_.Problem(Describe(call) + ": a gift from nobody known");
  // CheckPopularity asks LoadAccepts too, so the answer typed must follow it or the ledger would
  // expect another popularity.
  Type(call, LoadAccepts(sender, call.patient) ? '1' : '2');
  if (call.fate == Fate::kHangUpInTalk) keeper_.HangUp(call);
}

}  // namespace wmbls
