/*
 * Runs FindPlayerByPartialName against player files and name lists written by each test, with the
 * caller's answers queued beforehand. The exact text sent shows which names were offered and in
 * what order, and the kept result shows whose record was confirmed.
 */
#include "shop/player_offer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "terminal/colour_text.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

class PlayerOffer : public ::testing::Test {
 protected:
  PlayerOffer() : run(host) {
    // The search builds the list's path from this directory, so it must point at the fixture's
    // files before a search runs.
    run.visit.paths.hostDataDirectory = host.dataDir;
    run.OpenLine();
  }
  CallerParts& visit() { return run.visit; }
  // What the caller is shown when `name` is offered and answered with a
  // printable key, which is echoed.
  static std::string Offer(const std::string& name, const std::string& echo) {
    // Enter echoes nothing, so tests that answer with it pass an empty echo.
    return ConvertColourCodes("`7  Do you mean `%" + name + "`$ (Y/N)`7? `4") + echo + "\r\n";
  }

  // The name confirmed, as the name list spells it, or empty text.
  std::string Offered(const std::string& partial) {
    // Keeps the whole result in the fixture, so a test can check the record behind the name
    // afterwards.
    confirmed = FindPlayerByPartialName(run.shop, partial);
    return confirmed ? confirmed->listedName : "";
  }

  HostFixture host;
  ShopRig run;
  std::optional<ConfirmedPlayer> confirmed;
};

TEST_F(PlayerOffer, APartialNameMatchesAnywhereAndIgnoresColourCodes) {
  host.WritePlayers({MakePlayer("Alice", "F", 5), MakePlayer("`4Bo`2bby", "M", 3)});
  host.WriteNameList({"Alice Smith~Alice", "Bob Jones~`4Bo`2bby"});
  run.world.Caller("y");
  EXPECT_EQ(Offered("OB"), "`4Bo`2bby");
  EXPECT_EQ(run.Sent(), Offer("`4Bo`2bby", "y"));
  EXPECT_EQ(confirmed->player.record.name, "`4Bo`2bby");
  EXPECT_EQ(confirmed->player.recordNumber, 2);
}

// "`4" and "o`2b" do occur in the listed spelling, but the search looks at the plain name, where
// the codes are gone.
TEST_F(PlayerOffer, PartialsThatMatchNoPlainName) {
  host.WritePlayers({MakePlayer("`4Bo`2bby", "M", 3), MakePlayer("Robbyn", "F", 2)});
  host.WriteNameList({"Bob Jones~`4Bo`2bby", "Rob Inn~Robbyn"});
  for (const char* partial : {"`4", "`", "o`2b", "Bobbyn"}) {
    // Output piles up over the rounds, so it is emptied before each partial.
    run.world.serial.sent.clear();
    EXPECT_EQ(Offered(partial), "") << partial;
    EXPECT_EQ(run.Sent(), "\r\n") << partial;
  }
}

// "bby " finds Bobby, whose name ends there, but not Robbyn, where an n follows.
TEST_F(PlayerOffer, APartialEndingInABlankMatchesTheEndOfAName) {
  host.WritePlayers({MakePlayer("Robbyn", "F", 2), MakePlayer("Bobby", "M", 3)});
  host.WriteNameList({"Rob Inn~Robbyn", "Bob Jones~Bobby"});
  run.world.Caller("n");
  EXPECT_EQ(Offered("bby "), "");
  EXPECT_EQ(run.Sent(), Offer("Bobby", "n") + "\r\n");
}

// Bobby is listed twice, and each entry is offered in its own spelling: duplicates are not merged.
TEST_F(PlayerOffer, RefusingEveryOfferShowsEachListItemOnceThenALineEnd) {
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Robbyn", "F", 2)});
  host.WriteNameList({"Bob Jones~Bobby", "Rob Inn~Robbyn", "Bob Again~BOBBY"});
  run.world.Caller("n").Caller("N").Caller("n");
  EXPECT_EQ(Offered("BB"), "");
  EXPECT_EQ(run.Sent(), Offer("Bobby", "n") + Offer("Robbyn", "N") + Offer("BOBBY", "n") + "\r\n");
  EXPECT_TRUE(run.world.ScriptDone());
}

// "Bobbyghost" holds "bob" but has no player record, so the first question is already about Bobby.
TEST_F(PlayerOffer, EntriesWithoutAPlayerAreNeverOffered) {
  host.WritePlayers({MakePlayer("Bobby", "M", 3)});
  host.WriteNameList({"Ghost~Bobbyghost", "Nameless", "Bob Jones~Bobby"});
  run.world.Caller("\r");  // Enter counts as yes
  EXPECT_EQ(Offered("bob"), "Bobby");
  EXPECT_EQ(run.Sent(), Offer("Bobby", ""));
}

// The unquoted last line splits at its comma into "No quote" and "Jr~Hannah", so it offers Hannah,
// while the quoted item keeps "Hannah, Jr" whole. That makes four offers for "an".
TEST_F(PlayerOffer, ItemsEndAtCommasAndQuotedItemsHoldThem) {
  host.WritePlayers({MakePlayer("Ann", "F", 1), MakePlayer("Anna", "F", 2),
                     MakePlayer("Hannah, Jr", "F", 3), MakePlayer("Hannah", "F", 4)});
  host.Write(host.dataDir + "NAMELIST.DAT",
             "A One~Ann, A Two~Anna\r\n  \"Smith, Jr~Hannah, Jr\"\r\nNo quote, Jr~Hannah\r\n");
  run.world.Caller("n").Caller("n").Caller("n").Caller("n");
  EXPECT_EQ(Offered("an"), "");
  EXPECT_EQ(run.Sent(), Offer("Ann", "n") + Offer("Anna", "n") + Offer("Hannah, Jr", "n") +
                            Offer("Hannah", "n") + "\r\n");
}

// The list's "robbyn" is returned as the listed name, while the record keeps "Robbyn"; the 777 and
// record number 3 prove which player was found. The yes ends the search, so "Rob Two" is not
// offered.
TEST_F(PlayerOffer, TheConfirmedPlayerIsTheFoundOne) {
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5),
                     MakePlayer("Robbyn", "F", 2, "777")});
  host.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice", "Rob Inn~robbyn", "Rob Two~Robbyn"});
  run.world.Caller("n").Caller("y");
  EXPECT_EQ(Offered("bby"), "robbyn");
  EXPECT_EQ(confirmed->player.record.name, "Robbyn");
  EXPECT_EQ(confirmed->player.record.sex, "F");
  EXPECT_EQ(confirmed->player.record.moneyOnHand, "777");
  EXPECT_EQ(confirmed->player.recordNumber, 3);
  EXPECT_EQ(run.Sent(), Offer("Bobby", "n") + Offer("robbyn", "y"));
}

// A missing list must not pass for a search that found nobody.
TEST_F(PlayerOffer, AMissingListIsAnError) {
  std::filesystem::remove(host.dataDir + "NAMELIST.DAT");
  EXPECT_THROW(FindPlayerByPartialName(run.shop, "bob"), FileError);
}

}  // namespace
}  // namespace wmbls
