/*
 * Checks the name list first on single lines, then through lookups in a list file that each test
 * writes into the host's data directory. The fixture's Lookup passes a safe point that counts its
 * own calls, which shows how many lines a search looked at before it stopped.
 */
#include "gamedata/name_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "gamedata/player_file.h"
#include "platform/disk.h"
#include "session/visit_end.h"
#include "testing/gamedata/caller_rig.h"

namespace wmbls {
namespace {

TEST(NameAfterTilde, TakesTheTrimmedTextAfterTheFirstTilde) {
  // The 20 letters A to T are cut to the 15 from A to O, and only the first tilde divides a line,
  // so a later one stays in the name.
  struct Case {
    std::string line, name;
  } cases[] = {
      {"Bob Jones~Bobby", "Bobby"},
      {"  Bob Jones  ~  Bobby  ", "Bobby"},
      {"Bob~ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      {"Bob~`4Bo`2bby", "`4Bo`2bby"},
      {"Bob~Bo~bby", "Bo~bby"},
      {"Bob~", ""},
      {"no tilde", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameAfterTilde(c.line), c.name) << c.line;
}

class NameList : public ::testing::Test {
 protected:
  NameList() : run(host) {
    run.visit.paths.hostDataDirectory = host.dataDir;
    run.OpenLine();
  }
  CallerParts& visit() { return run.visit; }
  std::string Lookup(const std::string& userName) {
    return LookupGameName(visit().files, userName, [this] { ++safePoints; });
  }
  // Adds up over all lookups of a test, so a test that counts a second search sets it back to 0
  // first.
  int safePoints = 0;

  HostFixture host;
  CallerRig run;
};

TEST_F(NameList, TheUserNameFindsItsGameName) {
  // The last line repeats Bob's user name in lower case; no lookup may answer Second, since the
  // earlier line matches whatever the case.
  host.WriteNameList({"Alice Smith~Alice", "  Bob Jones  ~  Bobby  ",
                      "Long Name~ABCDEFGHIJKLMNOPQRST", "bob jones~Second"});
  struct Case {
    std::string userName, gameName;
  } cases[] = {
      {"Bob Jones", "Bobby"},
      {"BOB JONES", "Bobby"},
      {"bob jones", "Bobby"},
      {"Bob Jones ", ""},
      {" Bob Jones", ""},
      {"Alice Smith", "Alice"},
      {"Bob", ""},
      {"Long Name", "ABCDEFGHIJKLMNO"},
      {"Nobody", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.userName), c.gameName) << "[" << c.userName << "]";
}

TEST_F(NameList, ALineWithoutTildeBeforeTheCallersLineIsAnError) {
  // An empty line fails just like one with text but no tilde: the search needs a key from each
  // line it passes, though NameAfterTilde alone would answer empty text.
  for (const std::string& bad : {std::string(""), std::string("Carl Kent Carl")}) {
    host.WriteNameList({"Alice Smith~Alice", bad, "Bob Jones~Bobby"});
    EXPECT_THROW(Lookup("Bob Jones"), ModuleError) << "[" << bad << "]";
  }
}

TEST_F(NameList, LinesAfterTheCallersLineAreNotRead) {
  host.WriteNameList({"Bob Jones~Bobby", "", "no tilde at all"});
  EXPECT_EQ(Lookup("Bob Jones"), "Bobby");
}

// The visit's safe point runs before each line is looked at, up to the
// caller's own, so that a long list neither holds up the timer nor outlasts
// a hang-up.
TEST_F(NameList, ASafePointRunsBeforeEachLineUpToTheCallersOwn) {
  host.WriteNameList({"Alice Smith~Alice", "Carl Kent~Carl", "Bob Jones~Bobby", "Dan~Dan"});
  EXPECT_EQ(Lookup("Bob Jones"), "Bobby");
  // Bob's is the third of four lines, so Dan's line costs no safe point; the failed search below
  // passes all four.
  EXPECT_EQ(safePoints, 3);
  safePoints = 0;
  EXPECT_EQ(Lookup("Nobody"), "");
  EXPECT_EQ(safePoints, 4);

  // A safe point that ends the visit ends the search there.
  int lines = 0;
  // The throw comes before the second line is compared, so Bob's entry on the third is never
  // reached and the count stays at 2.
  EXPECT_THROW(LookupGameName(visit().files, "Bob Jones",
                              [&lines] {
                                if (++lines == 2) throw CarrierLost{};
                              }),
               CarrierLost);
  EXPECT_EQ(lines, 2);
}

TEST_F(NameList, AnEmptyListHasNoEntryForAnyone) {
  host.Write(host.dataDir + "NAMELIST.DAT", "");
  EXPECT_EQ(Lookup("Bob Jones"), "");
  EXPECT_EQ(safePoints, 0);
}

// The start-up reads the list under the "No Name Found" handler (see the
// start-up's error reports).
TEST_F(NameList, AMissingListIsAFileError) {
  std::filesystem::remove(host.dataDir + "NAMELIST.DAT");
  // Unlike an empty list, which answers with empty text, a missing one throws from the read
  // itself, before any safe point.
  EXPECT_THROW(Lookup("Bob Jones"), FileError);
}

}  // namespace
}  // namespace wmbls
