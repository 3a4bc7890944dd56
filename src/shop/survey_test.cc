/*
 * Checks Glitch's survey at two levels: TalkToGlitch for the deliveries, the offer and the
 * once-a-day rule, and RunSurvey alone for the file, the question, the answer and the coin toss.
 * Random fractions are used in order, the question draw first and the toss second; scripted keys
 * give the answer and then end the closing prompt. Calling RunSurvey directly passes over the day
 * check, so such a test runs whatever the day mark says.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/error.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "session/visit_end.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "terminal/colour_text.h"
#include "testing/platform/case_names.h"
#include "testing/platform/caught_error.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// A count line, then blocks of a question and its three answers. Block r starts at line index 1 +
// (r - 1) * 4, so block 2 starts at index 5. Other tests cut or replace the count by position, so
// it has to stay one character long.
const std::string kTwoQuestions =
    "2\r\nIs a hot dog a sandwich?\r\nYes\r\nNo\r\nOnly on Tuesdays\r\n"
    "Which way is up?\r\nThat way\r\nThis way\r\nSideways\r\n";
const std::string kOffer =
    "\r\n`9Glitch asks if you're interested in his moron survey and you say 'sure.'\r\n";
const std::string kChuckle = "`9He just chuckles and says to try again some other time.\r\n";
const std::string kArrow = "`4     -----> `@";
const std::string kLaugh = "`9Glitch smiles, laughs, shakes his head, and goes back to work.\r\n";
const std::string kCorrect =
    "`9Glitch nods and tells you that it's the correct answer.  You just agree.\r\n";

// Bobby at the counter with no deliveries; the fractions feed the question
// draw and then the coin toss.
class SurveyTest : public ::testing::Test {
 protected:
  // With 0.0 for both draws the first question is asked and the toss gives 1, the laugh.
  explicit SurveyTest(std::vector<double> fractions = {0.0}) : run(host, std::move(fractions)) {
    EnterShop(run);
    host.Write(host.moduleDir + "GLITCH.DAT", kTwoQuestions);
  }
  void OnDay(int day) { run.world.clock.Set(3, day, 2027, 12 * 3600.0); }
  char SurveyDayMark() const {
    return GetMarker(run.visit.caller.player, ShopMarker::kSurveyDayMark);
  }
  int Intelligence() const {
    return MarkerValue(run.visit.caller.player, ShopMarker::kIntelligence);
  }

  HostFixture host;
  ShopRig run;
};

// The mark holds one digit, so after a survey on the 5th the 15th and 25th count as taken too, and
// the 16th is free again.
TEST_F(SurveyTest, OneSurveyADayCountedByTheLastDigitOfTheDay) {
  OnDay(5);
  run.world.Key("1").Key(" ");
  EXPECT_EQ(TalkToGlitch(run.shop), CommandResult::kRedraw);
  EXPECT_TRUE(CallerSaw(run, kOffer + "\r\n\r\n`$  Is a hot dog a sandwich?"));
  EXPECT_EQ(SurveyDayMark(), '5');

  for (int day : {5, 15, 25}) {
    run.world.serial.sent.clear();
    OnDay(day);
    run.world.Key(" ");
    EXPECT_EQ(TalkToGlitch(run.shop), CommandResult::kRedraw);
    EXPECT_TRUE(CallerSaw(run, kOffer + kChuckle)) << day;
    EXPECT_FALSE(CallerSaw(run, kArrow)) << day;
  }

  run.world.serial.sent.clear();
  OnDay(16);
  run.world.Key("1").Key(" ");
  TalkToGlitch(run.shop);
  EXPECT_TRUE(CallerSaw(run, kArrow));
  EXPECT_EQ(SurveyDayMark(), '6');
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(SurveyTest, TheDeliveriesComeBeforeTheSurvey) {
  host.Write(host.moduleDir + "FLIRT.1",
             DeliveryText("3", "Carl", "2", "1", "`2Glitch throws a brick at you."));
  // The first key is for the delivery, the second answers the question and the third ends the
  // closing prompt.
  run.world.Key(" ").Key("1").Key(" ");
  TalkToGlitch(run.shop);
  size_t brick = run.Sent().find(ConvertColourCodes("`2Glitch throws a brick at you."));
  size_t offer = run.Sent().find(ConvertColourCodes(kOffer));
  ASSERT_NE(brick, std::string::npos);
  ASSERT_NE(offer, std::string::npos);
  EXPECT_LT(brick, offer);
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.1"));
}

TEST_F(SurveyTest, TheQuestionAndItsAnswersAreShownAndOtherKeysIgnored) {
  // AwaitAnswer returns only on 1, 2 or 3; x and 4 are echoed all the same, hence x43 after the
  // arrow.
  run.world.Key("x").Key("4").Key("3").Key(" ");
  RunSurvey(run.shop);
  EXPECT_TRUE(CallerSaw(run,
                        "\r\n\r\n`$  Is a hot dog a sandwich?\r\n\r\n"
                        "`4    (`%1`4) `@Yes\r\n"
                        "`4    (`%2`4) `@No\r\n"
                        "`4    (`%3`4) `@Only on Tuesdays\r\n\r\n\r\n" +
                            kArrow + "x43\r\n\r\n"));
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(SurveyTest, TheFileEndsAtItsCtrlZ) {
  // Five lines stand before the Ctrl-Z, the last without a line end, and block 1 needs just 1 + 4
  // = 5. The count says 2, but the fraction 0.0 keeps the draw off block 2.
  host.Write(host.moduleDir + "GLITCH.DAT",
             "2\r\nIs up down?\r\nYes\r\nNo\r\nMaybe\x1a" + std::string(5, '\0') +
                 "SAUCE00 Survey by the sysop\r\nWhich way?\r\nA\r\nB\r\nC\r\n");
  run.world.Key("1").Key(" ");
  RunSurvey(run.shop);
  EXPECT_TRUE(CallerSaw(run, "`4    (`%3`4) `@Maybe\r\n\r\n\r\n" + kArrow));
  EXPECT_EQ(run.Sent().find("SAUCE"), std::string::npos);
}

struct DrawCase {
  std::string count;
  double fraction;
  std::string question;
};

std::string Label(const DrawCase& c) {
  return "Count" + NamePart(c.count) + "_Draw" + FractionPart(c.fraction);
}
void PrintTo(const DrawCase& c, std::ostream* os) { *os << Label(c); }

class SurveyDrawTest : public SurveyTest, public ::testing::WithParamInterface<DrawCase> {
 protected:
  SurveyDrawTest() : SurveyTest({GetParam().fraction}) {}
};

TEST_P(SurveyDrawTest, AsksTheBlockTheFractionFallsOn) {
  std::string file = kTwoQuestions;
  file.replace(0, 1, GetParam().count);
  host.Write(host.moduleDir + "GLITCH.DAT", file);
  run.world.Key("1").Key(" ");
  RunSurvey(run.shop);
  EXPECT_TRUE(CallerSaw(run, "`$  " + GetParam().question + "\r\n")) << GetParam().count;
}

// A count of 0 gives floor(0) + 1 = 1 and still asks the first question, while -2 gives
// floor(-1.8) + 1 = -1, below 1. For 1.6 the rounded count gives floor(2 * 0.6) + 1 = 2, where the
// unrounded one would give floor(0.96) + 1 = 1.
INSTANTIATE_TEST_SUITE_P(CountsAndFractions, SurveyDrawTest,
                         ::testing::Values(DrawCase{"1", 0.0, "Is a hot dog a sandwich?"},
                                           DrawCase{"1", 0.999, "Is a hot dog a sandwich?"},
                                           DrawCase{"2", 0.0, "Is a hot dog a sandwich?"},
                                           DrawCase{"2", 0.5, "Which way is up?"},
                                           DrawCase{"0", 0.7, "Is a hot dog a sandwich?"},
                                           // No block is read: the question is empty.
                                           DrawCase{"-2", 0.9, ""},
                                           DrawCase{"1.6", 0.6,
                                                    "Which way is up?"}),  // 1.6 rounds to 2
                         CaseName<DrawCase>);

TEST_F(SurveyTest, ACountLineOfFourCharactersSkipsTheSurveyAndLeavesTheDayFree) {
  // The length of the line decides, not its value: 25 followed by two blanks is skipped as well.
  // RunSurvey returns before it sets the mark, so the survey below can still be taken.
  for (std::string count : {"1000", "25  "}) {
    run.world.serial.sent.clear();
    host.Write(host.moduleDir + "GLITCH.DAT", count + "\r\n" + kTwoQuestions.substr(3));
    RunSurvey(run.shop);
    EXPECT_EQ(run.Sent(), "\r\n\r\n") << count;
    EXPECT_EQ(SurveyDayMark(), ' ') << count;
    EXPECT_EQ(run.world.waits, 0) << count;
  }
  host.Write(host.moduleDir + "GLITCH.DAT", kTwoQuestions);
  run.world.Key("1").Key(" ");
  TalkToGlitch(run.shop);
  EXPECT_TRUE(CallerSaw(run, kArrow));
}

struct CoinCase {
  double toss;
  int before, after;
  std::string reply;
};

std::string Label(const CoinCase& c) {
  return "Toss" + FractionPart(c.toss) + "_Intelligence" + std::to_string(c.before);
}
void PrintTo(const CoinCase& c, std::ostream* os) { *os << Label(c); }

class SurveyCoinTest : public SurveyTest, public ::testing::WithParamInterface<CoinCase> {
 protected:
  SurveyCoinTest() : SurveyTest({0.0, GetParam().toss}) {}
};

TEST_P(SurveyCoinTest, DecidesWhetherTheAnswerWasRight) {
  const CoinCase& c = GetParam();
  SetMarkerValue(run.visit.caller.player, ShopMarker::kIntelligence, c.before);
  run.world.Key("2").Key(" ");
  RunSurvey(run.shop);
  EXPECT_TRUE(CallerSaw(run, kArrow + "2\r\n\r\n" + c.reply));
  EXPECT_EQ(Intelligence(), c.after);
}

// A toss of 0.49 gives floor(0.98) + 1 = 1, the laugh; 0.5 gives floor(1.0) + 1 = 2, the correct
// answer. At 9 the marker stays, since the sum of 10 is capped at 9.
INSTANTIATE_TEST_SUITE_P(HeadsOrTails, SurveyCoinTest,
                         ::testing::Values(CoinCase{0.0, 4, 4, kLaugh},
                                           CoinCase{0.49, 4, 4, kLaugh},
                                           CoinCase{0.5, 4, 5, kCorrect},
                                           CoinCase{0.99, 9, 9, kCorrect}),
                         CaseName<CoinCase>);

TEST_F(SurveyTest, TheLaughTakesTwoLinesBeforeThePrompt) {
  run.world.Key("2").Key(" ");
  RunSurvey(run.shop);
  size_t laugh = run.Sent().find(ConvertColourCodes(kLaugh));
  ASSERT_NE(laugh, std::string::npos);
  std::string after = run.Sent().substr(laugh + ConvertColourCodes(kLaugh).size());
  size_t secondLineEnd = after.find("\r\n");
  ASSERT_NE(secondLineEnd, std::string::npos);
  EXPECT_TRUE(after.starts_with(ConvertColourCodes("`9")));
  // The first CRLF ends the second line, the next is the blank one, and the 24 spaces open the
  // PressAnyKey prompt.
  EXPECT_TRUE(after.substr(secondLineEnd).starts_with("\r\n\r\n" + std::string(24, ' ')));
}

// A hang-up at the question cuts the visit short with the day marked in
// the caller's copy, which the way out saves.
TEST_F(SurveyTest, TheDayIsUsedUpOnceTheQuestionIsRead) {
  OnDay(7);
  // RunSurvey sets the mark before it shows the question, so the digit is in place when the lost
  // carrier ends the survey.
  run.world.DropCarrier();
  EXPECT_THROW(RunSurvey(run.shop), CarrierLost);
  EXPECT_EQ(run.CallerCopy().moduleArea[18], '7');
}

class SurveyFileFaultTest : public SurveyTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The draw is floor(2 * 0.9) + 1 = 2, the block that the short file cuts.
  SurveyFileFaultTest() : SurveyTest({0.9}) {}
};

// The error calls for the main report with its cause; the day is not used
// up in the caller's copy, which the way out saves.
TEST_P(SurveyFileFaultTest, EndsTheVisitThroughTheMainHandler) {
  std::string file = host.moduleDir + "GLITCH.DAT";
  if (GetParam()) {
    run.disk->Remove(file);
  } else {
    // Takes off Sideways and its CRLF, 10 characters. Eight lines are left, and block 2 needs 5 +
    // 4 = 9.
    host.Write(file, kTwoQuestions.substr(0, kTwoQuestions.size() - 10));  // block 2 cut short
  }
  std::optional<ModuleError> error = Caught<ModuleError>([this] { RunSurvey(run.shop); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Report(), ErrorReport::kMain);
  EXPECT_EQ(error->Context(), "No Glitch.dat file");
  EXPECT_EQ(std::string(error->what()), GetParam()
                                            ? "cannot open " + file + ": No such file or directory"
                                            : "Input past end of file");
  // The mark is set only after the block has been read in full, so a failed read leaves the blank
  // that was there.
  EXPECT_EQ(run.CallerCopy().moduleArea[18], ' ');
}

INSTANTIATE_TEST_SUITE_P(MissingOrShort, SurveyFileFaultTest, ::testing::Bool(),
                         MissingOrShortName);

}  // namespace
}  // namespace wmbls
