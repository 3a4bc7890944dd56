/*
 * Drives an invitation from both ends: SendInvitation for the inviter and VisitCounter for the
 * invited player who answers. A test enters the shop as one player, queues any keys and names the
 * caller will send, and only then runs the command, so the whole script must be in place before
 * the call. Results are read back from the screen output, the popularity marker and the host's
 * files: FLIRT.n holds the invitation waiting for player n, MAIL.n that player's mail and NEWS.TXT
 * the news.
 */
#include <gtest/gtest.h>

#include "common/news.h"
#include "common/text.h"
#include "gamedata/pending.h"
#include "gamedata/shop_markers.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "terminal/colour_text.h"
#include "testing/platform/case_names.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// The fixture's players: Bobby (1, M, level 3), Alice (2, F, level 5) and
// Carl (3, M, level 7), each with 500 experience.
class InvitationTest : public ::testing::Test {
 protected:
  // The default of 9 is the lowest popularity that gets past the refusal, so tests about later
  // steps can leave it out.
  void Enter(const std::string& caller, int popularity = 9) {
    EnterShop(run, caller);
    SetMarkerValue(run.visit.caller.player, ShopMarker::kPopularity, popularity);
  }
  // The caller types a name into the input field and presses Enter.
  void Type(const std::string& text) { run.world.CallerTypes(text).Caller("\r"); }
  // The box is the player's record number: Mail(1) is Bobby's mail, Mail(2) Alice's.
  std::string Mail(int box) const {
    return host.Read(host.dataDir + "MAIL." + std::to_string(box));
  }
  std::string News() const { return host.Read(host.dataDir + "NEWS.TXT"); }
  int Popularity() const { return MarkerValue(run.visit.caller.player, ShopMarker::kPopularity); }

  // Must stay declared before `run`, which is built from it: members are constructed in this order
  // and destroyed in reverse.
  HostFixture host;
  ShopRig run{host};
};

// One point short of 9, the refusal comes before the question is asked, and the 8 points are not
// spent.
TEST_F(InvitationTest, BelowPopularityNineTheCardsStayShut) {
  Enter("Bobby", 8);
  EXPECT_EQ(SendInvitation(run.shop), CommandResult::kPromptAgain);
  EXPECT_TRUE(CallerSaw(run,
                        "`3 will think you're weird or something. `2(You need Popularity of 9)"
                        "\r\n"));
  EXPECT_FALSE(CallerSaw(run, "(Y/n)"));
  EXPECT_EQ(run.world.waits, 0);
  EXPECT_EQ(Popularity(), 8);
}

struct TurnedAwayCase {
  std::string label;
  std::string callerSex;
  // With {"Y", "Y"} the script is Y to the invitation, the typed name with Enter, then Y to the
  // offered player; {"N"} ends it at the question.
  std::vector<std::string> keys;  // "Y"/"N" and confirmations; a name is typed after the first
  std::string typed;
  // Written with colour codes, which the test converts before comparing.
  std::string answer;  // the last text shown
};

std::string Label(const TurnedAwayCase& c) { return NamePart(c.label); }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; failures then print the label instead of raw bytes.
void PrintTo(const TurnedAwayCase& c, std::ostream* os) { *os << Label(c); }

class TurnedAwayTest : public InvitationTest,
                       public ::testing::WithParamInterface<TurnedAwayCase> {};

TEST_P(TurnedAwayTest, KeepsPopularityAtNine) {
  const TurnedAwayCase& c = GetParam();
  Enter("Bobby");
  // Set after entering and only on the caller's copy, so that Bobby, an M in the fixture, can meet
  // Alice as F against F.
  run.visit.caller.player.sex = c.callerSex;
  run.world.Key(c.keys[0]);
  if (c.keys[0] == "Y") Type(c.typed);
  // Starts at 1 because the first key is already queued; the name has to go in between, in the
  // order the prompts read them.
  for (size_t i = 1; i < c.keys.size(); ++i) run.world.Key(c.keys[i]);

  EXPECT_EQ(SendInvitation(run.shop), CommandResult::kPromptAgain);

  // Comparing the end of the output also proves that nothing was shown after the refusal.
  EXPECT_TRUE(run.Sent().ends_with(ConvertColourCodes(c.answer)));
  EXPECT_EQ(Popularity(), 9);
  // Checks all three players, so an invitation or a letter misdelivered to somebody else, or to
  // the caller, fails as well.
  for (int record : {1, 2, 3}) {
    std::string n = std::to_string(record);
    EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT." + n)) << n;
    EXPECT_FALSE(host.Exists(host.dataDir + "MAIL." + n)) << n;
  }
  // A key left in the script would mean the refusal came before the confirmations the case
  // expects.
  EXPECT_TRUE(run.world.ScriptDone());
}

const std::string kCardsPrompt =
    "`4to your room tonight.  Invite somebody to your room? `@(Y/n): `6";

// Blanks and an unknown name draw the same answer. In Oneself, Bobby choosing Bobby is also M
// choosing M, so its text pins that choosing oneself is tested before the sexes are compared.
INSTANTIATE_TEST_SUITE_P(
    EveryRefusal, TurnedAwayTest,
    ::testing::Values(
        TurnedAwayCase{"No", "M", {"N"}, "", kCardsPrompt + "N\r\n\r\n"},
        TurnedAwayCase{"Blanks",
                       "M",
                       {"Y"},
                       "   ",
                       "`9You need to pick a fellow patient... not an imaginary friend.\r\n"},
        TurnedAwayCase{"Nobody",
                       "M",
                       {"Y"},
                       "Zed",
                       "`9You need to pick a fellow patient... not an imaginary friend.\r\n"},
        TurnedAwayCase{"Oneself",
                       "M",
                       {"Y", "Y"},
                       "bob",
                       "`9Haven't you done enough of that?  Now's your big chance to score!\r\n"},
        TurnedAwayCase{"SameSexMale",
                       "M",
                       {"Y", "Y"},
                       "carl",
                       "`9Huh?  What!  Uh... I'm going to pretend you didn't just try that.\r\n"},
        TurnedAwayCase{
            "SameSexFemale",
            "F",
            {"Y", "Y"},
            "ali",
            "`9I'm not EVEN going to comment on your choice.  If this wasn't a wholesome\r\n"
            "`9family-type game I might say 'fine,' but... sorry... Better not...\r\n"}),
    [](const ::testing::TestParamInfo<TurnedAwayCase>& param) { return param.param.label; });

// `typed` is a partial name that finds the invitee, and `record` is the entire text expected in
// the invitee's FLIRT file.
struct InviteCase {
  std::string caller, invitee, typed;
  int inviteeRecord;
  std::string record;
};

std::string Label(const InviteCase& c) {
  return NamePart(c.caller) + "Invites" + NamePart(c.invitee);
}
void PrintTo(const InviteCase& c, std::ostream* os) { *os << Label(c); }

class InviteTest : public InvitationTest, public ::testing::WithParamInterface<InviteCase> {};

TEST_P(InviteTest, WaitsWithGlitchAndSpendsThePopularity) {
  const InviteCase& c = GetParam();
  Enter(c.caller);
  // Enter alone accepts the (Y/n) question, and the lower-case y below confirms the player, so
  // neither answer depends on a capital Y.
  run.world.Key("\r");
  Type(c.typed);
  run.world.Key("y");

  EXPECT_EQ(SendInvitation(run.shop), CommandResult::kPromptAgain);

  std::string n = std::to_string(c.inviteeRecord);
  EXPECT_EQ(host.Read(host.moduleDir + "FLIRT." + n), c.record);
  EXPECT_EQ(Mail(c.inviteeRecord),
            "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's VERY "
            "important...\r\n    \r\n");
  EXPECT_TRUE(run.Sent().ends_with(ConvertColourCodes(
      "\r\n`9Okay... when " + c.invitee + "`9 talks to Glitch, you might get a visitor.\r\n")));
  // The whole 9 is spent, not just a point, so a second invitation would need the popularity
  // earned again.
  EXPECT_EQ(Popularity(), 0);
}

// The record names the inviter, number first, while the file's number is the invitee's: Bobby
// inviting Alice puts "1", "Bobby" into FLIRT.2. The word "his" or "her" follows the inviter's
// sex, which the two directions cover.
INSTANTIATE_TEST_SUITE_P(
    HisOrHerRoom, InviteTest,
    ::testing::Values(
        InviteCase{"Bobby", "Alice", "ali", 2,
                   DeliveryText("1", "Bobby", "3", "G",
                                "`3Bobby`3 invites you to a night of FUN in his room.")},
        InviteCase{"Alice", "Bobby", "bob", 1,
                   DeliveryText("2", "Alice", "3", "G",
                                "`3Alice`3 invites you to a night of FUN in her room.")}),
    CaseName<InviteCase>);

// Only "F" and "M" are turned away for a choice of the same sex letter.
TEST_F(InvitationTest, ASexLetterNeitherFNorMIsNotTurnedAwayByTheSameLetter) {
  // Written before Enter so that the caller comes from these records. Bobby's letter is a small x
  // and Carl's a capital one.
  host.WritePlayers(
      {MakePlayer("Bobby", "x", 3), MakePlayer("Alice", "F", 5), MakePlayer("Carl", "X", 7)});
  Enter("Bobby");
  // Stops the test unless the caller's x was read as X; otherwise the two letters might differ and
  // the test would prove nothing.
  ASSERT_EQ(run.visit.caller.player.sex, "X");
  run.world.Key("\r");
  Type("carl");
  run.world.Key("y");

  EXPECT_EQ(SendInvitation(run.shop), CommandResult::kPromptAgain);

  EXPECT_EQ(
      host.Read(host.moduleDir + "FLIRT.3"),
      DeliveryText("1", "Bobby", "3", "G", "`3Bobby`3 invites you to a night of FUN in his room."));
  EXPECT_EQ(Popularity(), 0);
}

// Alice answers Bobby's invitation at the counter.
class AnswerTest : public InvitationTest {
 protected:
  // Alice is record 2, so her invitation waits in FLIRT.2, with the same text InviteTest expects
  // SendInvitation to write. Her popularity of 4 is below the 9 an inviter needs, which shows that
  // answering neither requires nor spends it.
  AnswerTest() {
    Enter("Alice", 4);
    host.Write(host.moduleDir + "FLIRT.2",
               DeliveryText("1", "Bobby", "3", "G",
                            "`3Bobby`3 invites you to a night of FUN in his room."));
  }
};

TEST_F(AnswerTest, GoingToTheRoomEarnsThreeTimesTheLevelsExperience) {
  run.world.Key("1").Key(" ");
  VisitCounter(run.shop);

  EXPECT_TRUE(CallerSaw(run,
                        "`6  (`#1`6) `3Go to Bobby`3's room right now\r\n"
                        "`6  (`#2`6) `3Refuse the offer\r\n\r\n`6    ---> `5"));
  // The letter goes to the inviter, record 1. It splits into five: an opening line, three more
  // lines of text and the blank line that ends it.
  std::vector<std::string> mail = SplitLines(Mail(1));
  ASSERT_EQ(mail.size(), 5u);
  EXPECT_EQ(mail[0], "`3You awoke in the night to find Alice`3 sliding into bed with");
  // These two lines are checked for shape, not wording. "Alice" must occur exactly once, past the
  // two characters of the colour code (at > 2) and with text after its five letters (at + 5 <
  // size).
  for (size_t i = 1; i <= 2; ++i) {
    size_t at = mail[i].find("Alice");
    EXPECT_TRUE(mail[i].starts_with("`3")) << mail[i];
    EXPECT_NE(at, std::string::npos) << mail[i];
    EXPECT_GT(at, 2u) << mail[i];
    EXPECT_EQ(mail[i].find("Alice", at + 1), std::string::npos) << mail[i];
    EXPECT_LT(at + 5, mail[i].size()) << mail[i];
  }
  EXPECT_TRUE(mail[3].starts_with("`3")) << mail[3];
  EXPECT_EQ(mail[3].find("Alice"), std::string::npos) << mail[3];
  EXPECT_EQ(mail[4], "");
  EXPECT_TRUE(Mail(1).ends_with("\r\n\r\n"));

  EXPECT_EQ(News(), "`@!!! `!Alice`3 got laid by `!Bobby`3 today.\r\n" + kNewsSeparator + "\r\n");
  EXPECT_TRUE(
      CallerSaw(run,
                "1\r\n\r\n`9You leave the Wimblestall for a while to go to Bobby`9's room.\r\n"
                "`9You crawl into the bed.  Bobby`9 wakes up, smiles, kisses you,\r\n"
                "`9and then the fun begins... `2(You gained 750 experience).\r\n"));
  EXPECT_EQ(run.visit.caller.experience.Text(), "1250");  // 500 + 3 x 250 at level 5
  EXPECT_EQ(Popularity(), 4);
  // Answering uses the invitation up, so it cannot be accepted for experience a second time.
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.2"));
}

// A refusal still reaches the inviter's mail and the news, but the caller's experience stays at
// 500.
TEST_F(AnswerTest, RefusingTellsTheInviterAndTheNews) {
  run.world.Key("2").Key(" ");
  VisitCounter(run.shop);

  EXPECT_EQ(Mail(1), "`3You were TURNED DOWN by Alice`3.  Sorry.\r\n\r\n");
  EXPECT_TRUE(CallerSaw(run, "2\r\n`9Okay, Bobby will be notified that you said 'no.'\r\n"));
  EXPECT_EQ(News(),
            "`#!!! `6Bobby`3 got TURNED DOWN by `6Alice`3 today.\r\n" + kNewsSeparator + "\r\n");
  EXPECT_EQ(run.visit.caller.experience.Text(), "500");
  EXPECT_EQ(Popularity(), 4);
}

// The hand-over cannot begin (its note cannot be written): the caller's
// copy is as it was before the answer, the experience with it.
TEST_F(AnswerTest, AHandOverThatCannotBeginLeavesTheExperienceAsItWas) {
  // Kept from before the answer, to show that the invitation survives unchanged and can still be
  // answered.
  std::string waiting = host.Read(host.moduleDir + "FLIRT.2");
  // The 2 is Alice's record number, as in FLIRT.2.
  run.recorder.failWritesTo = "HANDED.2";
  run.world.Key("1").Key(" ");
  EXPECT_THROW(VisitCounter(run.shop), StepNotMade);

  // Were the 750 points added before the note was written and not taken back, this would read
  // 1250.
  EXPECT_EQ(run.visit.caller.experience.Text(), "500");
  EXPECT_EQ(Popularity(), 4);
  EXPECT_EQ(host.Read(host.moduleDir + "FLIRT.2"), waiting);
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.1"));
  EXPECT_FALSE(host.Exists(host.dataDir + "NEWS.TXT"));
}

// The keys x and 3 are echoed and break the line, Escape only breaks the line, and 2 answers. The
// menu is not drawn again between them, so the expected text runs on without it.
TEST_F(AnswerTest, EveryKeyAtTheAnswerPromptIsFollowedByALineBreak) {
  run.world.Key("x").Key("3").Key("\x1b").Key("2").Key(" ");
  VisitCounter(run.shop);
  EXPECT_TRUE(CallerSaw(run, "`6    ---> `5x\r\n3\r\n\r\n2\r\n`9Okay, Bobby"));
}

}  // namespace
}  // namespace wmbls
