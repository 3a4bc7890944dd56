// The caller's own statistics screen and the weapon and defence codes.
#include <gtest/gtest.h>

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "listings/listings.h"
#include "testing/gamedata/caller_rig.h"
#include "testing/terminal/shown_text.h"

namespace wmbls {
namespace {

const std::string kRule = "`2" + std::string(20, ' ') + std::string(32, '\xC4') + "\r\n";

TEST(LetterIndex, LettersAToLAreOneToTwelveAndTheCodeIsUpperCased) {
  // The cases sit on both edges of the range: "@" is 64 and gives 0, "M" gives 13, and both fall
  // back to 1. "bx" shows that only the first character survives, and an empty code stays empty.
  struct Case {
    std::string code;
    int index;
    std::string after;
  } cases[] = {
      {"A", 1, "A"}, {"c", 3, "C"}, {"L", 12, "L"}, {"l", 12, "L"}, {"M", 1, "M"}, {"Z", 1, "Z"},
      {" ", 1, " "}, {"0", 1, "0"}, {"@", 1, "@"},  {"bx", 2, "B"}, {"", 1, ""},
  };
  for (const Case& c : cases) {
    // LetterIndex edits its argument, so it gets a copy and the case keeps the original for the
    // failure message.
    std::string code = c.code;
    EXPECT_EQ(LetterIndex(code), c.index) << "'" << c.code << "'";
    EXPECT_EQ(code, c.after) << "'" << c.code << "'";
  }
}

class OwnStats : public ::testing::Test {
 protected:
  OwnStats() : run(host) { EnterShop(run); }
  PlayerRecord& Caller() { return run.visit.caller.player; }
  // Shows the screen and returns what the caller received.
  std::string Show() {
    // Marks where the output stood, so that whatever the setup sent is not part of the returned
    // text.
    size_t before = run.Sent().size();
    // The key is supplied before the screen is drawn because ShowOwnStats ends in PressAnyKey.
    run.world.Caller("k");
    ShowOwnStats(run.visit.line, run.visit.caller, run.visit.stuff, "Crazy Bucks");
    return run.Sent().substr(before);
  }
  // Draws the whole screen anew on each call, with the record's changes that brings. The text is
  // put through Ansi first, as the received bytes hold the converted colours and not the backquote
  // codes.
  bool Shows(const std::string& colourText) {
    return Show().find(Ansi(colourText)) != std::string::npos;
  }

  // Must be declared before run: members are built in this order, and run is constructed from
  // host.
  HostFixture host;
  CallerRig run;
};

TEST_F(OwnStats, TheWholeScreen) {
  // The left-hand fields carry their exact padding, so a changed width or a lost space after a
  // colon fails here.
  std::string expected =
      "\r\n" + kRule + "`0                          Quorvex: `!Your Stats\r\n" + kRule + "\r\n" +
      "`5          Your Name: `#Bobby          `5           Your Sex: `#Male\r\n"
      "`5Crazy Bucks on Hand: `#1000           `5Crazy Bucks stashed: `#250\r\n"
      "`5    Your Hit Points: `#40`5 of`# 40       `5  Experience Points: `#500\r\n"
      "`5        Skill Level:`# 3              `5      Closet Fights:`# 3\r\n"
      "`5      Player Fights:`# 2              `5    Your Door Guard:`# Grumbles\r\n"
      "`5        Your Weapon: `#Weapon2`4: WeapNote2\r\n"
      "`5       Your Defense: `#Defence3`4: DefNote3\r\n"
      "\r\n"
      "`5    Your Popularity:`# 0\r\n"
      "`5  Your Intelligence:`# 0\r\n"
      "\r\n\r\n" +
      kAnyKeyPrompt;
  // Erases the screen and moves the cursor to row 1, column 1. The "k" in the comparison below is
  // the key from Show, echoed between the prompt and what follows it.
  std::string clear = "\x1b[2J\x1b[1;1H";
  EXPECT_EQ(Show(), clear + Ansi(expected) + "k" + Ansi(kAfterAnyKey));
}

TEST_F(OwnStats, SexIsMaleOnlyForM) {
  // "X" stands for any other letter: it is shown as Female and not as an error.
  for (const auto& [sex, text] :
       {std::pair<std::string, std::string>{"M", "Male"}, {"F", "Female"}, {"X", "Female"}}) {
    Caller().sex = sex;
    EXPECT_TRUE(Shows("`5           Your Sex: `#" + text + "\r\n")) << sex;
  }
}

TEST_F(OwnStats, WeaponAndDefenceCodes) {
  // The entry shown and the code saved can differ: "Z" displays entry 1 but remains "Z" in the
  // record, while "0" is the one code that reaches entry 0.
  struct Case {
    std::string code;
    std::string entry;
    std::string saved;
  } cases[] = {
      {"c", "3", "C"}, {"C", "3", "C"},  {"Z", "1", "Z"}, {" ", "1", " "},
      {"0", "0", "0"}, {"l", "12", "L"}, {"a", "1", "A"},
  };
  for (const Case& c : cases) {
    Caller().weapon = c.code;
    Caller().defense = c.code;
    // One drawing serves all four checks, and the last two read the record as that drawing left
    // it.
    std::string shown = Show();
    EXPECT_NE(shown.find(Ansi("`5        Your Weapon: `#Weapon" + c.entry + "`4: WeapNote" +
                              c.entry + "\r\n")),
              std::string::npos)
        << "'" << c.code << "'";
    EXPECT_NE(shown.find(Ansi("`5       Your Defense: `#Defence" + c.entry + "`4: DefNote" +
                              c.entry + "\r\n")),
              std::string::npos)
        << "'" << c.code << "'";
    EXPECT_EQ(Caller().weapon, c.saved);
    EXPECT_EQ(Caller().defense, c.saved);
  }
}

TEST_F(OwnStats, TheUpperCasedCodeIsSavedBack) {
  Caller().weapon = "c";
  Caller().defense = "b";
  // The returned text is dropped; the call is made for its effect on the two codes, which must
  // happen before the save.
  Show();
  SaveCaller(run.visit.files, run.visit.caller, run.visit.label.callerName);
  // Weapon and defence are neighbours in the stored record, at offsets 56 and 57 counted from 0.
  EXPECT_EQ(host.PlayerBytes(1).substr(56, 2), "CB");
}

TEST_F(OwnStats, ADoorGuardCountsOnlyWithAValueAboveZero) {
  // The name in the record is the same throughout, so only the value can turn "Grumbles" into
  // "None". Empty text and "x" count as not above zero, just like "0" and "-3".
  struct Case {
    std::string value, shown;
  } cases[] = {{"5", "Grumbles"}, {"1", "Grumbles"}, {"0", "None"},
               {"", "None"},      {"-3", "None"},    {"x", "None"}};
  for (const Case& c : cases) {
    Caller().doorGuardValue = c.value;
    EXPECT_TRUE(Shows("`5    Your Door Guard:`# " + c.shown + "\r\n")) << "'" << c.value << "'";
  }
}

TEST_F(OwnStats, TheUnfairAdvantageShowsUnlessItsMarkerIsBlank) {
  const std::string line = "`@   You have an UNFAIR ADVANTAGE to use.\r\n";
  // Index 3 is the fourth character, the one the screen asks for as position 4.
  Caller().statusFlags[3] = ' ';
  EXPECT_FALSE(Shows(line));
  Caller().statusFlags[3] = 'u';
  // The neighbouring text is matched as well, which pins the line between the defence and the
  // blank line.
  EXPECT_TRUE(Shows("`4: DefNote3\r\n" + line + "\r\n"));
}

TEST_F(OwnStats, PopularityAndIntelligenceAsNumbers) {
  // The markers are set as digit characters and shown as numbers, hence the space before 7 and 9.
  SetMarker(run.visit.caller.player, ShopMarker::kPopularity, '7');
  SetMarker(run.visit.caller.player, ShopMarker::kIntelligence, '9');
  EXPECT_TRUE(Shows("`5    Your Popularity:`# 7\r\n`5  Your Intelligence:`# 9\r\n"));
}

TEST_F(OwnStats, TheLevelAndItsHitPoints) {
  // Level 12 is the last inside the tables, with 130 hit points. 13, 0 and -1 lie outside and show
  // the 20 of level 1, yet the level itself is printed unchanged.
  struct Case {
    int16_t level;
    std::string levelLine, hitPointsLine;
  } cases[] = {
      {12, "`5        Skill Level:`# 12             ",
       "`5    Your Hit Points: `#40`5 of`# 130      "},
      {3, "`5        Skill Level:`# 3              ",
       "`5    Your Hit Points: `#40`5 of`# 40       "},
      // Outside the tables: the hit points of level 1.
      {13, "`5        Skill Level:`# 13             ",
       "`5    Your Hit Points: `#40`5 of`# 20       "},
      {0, "`5        Skill Level:`# 0              ",
       "`5    Your Hit Points: `#40`5 of`# 20       "},
      {-1, "`5        Skill Level:`#-1              ",
       "`5    Your Hit Points: `#40`5 of`# 20       "},
  };
  for (const Case& c : cases) {
    // Set on the caller and not in the player record, because the screen takes the level from
    // there.
    run.visit.caller.level = c.level;
    std::string shown = Show();
    // The next field's label is part of the search, so the padding between the two columns is
    // checked along with the number.
    EXPECT_NE(shown.find(Ansi(c.levelLine + "`5      Closet Fights:")), std::string::npos)
        << c.level;
    EXPECT_NE(shown.find(Ansi(c.hitPointsLine + "`5  Experience Points:")), std::string::npos)
        << c.level;
  }
}

}  // namespace
}  // namespace wmbls
