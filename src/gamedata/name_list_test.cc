#include "gamedata/name_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "gamedata/player_file.h"
#include "gamedata/visit.h"
#include "testing/caught_error.h"
#include "testing/host_fixture.h"

namespace wmbls {
namespace {

TEST(NameAfterTilde, TakesTheTrimmedTextAfterTheFirstTilde) {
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
    run.visit.hostDataDirectory = host.dataDir;
    run.OpenLine();
  }
  Visit& visit() { return run.visit; }

  HostFixture host;
  VisitRun run;
};

TEST_F(NameList, TheUserNameFindsItsGameName) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(LookupGameName(visit(), c.userName), c.gameName) << "[" << c.userName << "]";
  }
}

TEST_F(NameList, ALineWithoutTildeBeforeTheCallersLineIsAnErrorOfTheNoNameReport) {
  for (const std::string& bad : {std::string(""), std::string("Carl Kent Carl")}) {
    host.WriteNameList({"Alice Smith~Alice", bad, "Bob Jones~Bobby"});
    std::optional<ModuleError> error =
        CaughtModuleError([&] { LookupGameName(visit(), "Bob Jones"); });
    ASSERT_TRUE(error) << "[" << bad << "]";
    EXPECT_EQ(error->Report(), ErrorReport::kNoName) << "[" << bad << "]";
    EXPECT_EQ(error->Context(), "Unknown.") << "[" << bad << "]";
    EXPECT_STREQ(error->what(), "name list line without a tilde");
  }
}

TEST_F(NameList, LinesAfterTheCallersLineAreNotRead) {
  host.WriteNameList({"Bob Jones~Bobby", "", "no tilde at all"});
  EXPECT_EQ(LookupGameName(visit(), "Bob Jones"), "Bobby");
}

TEST_F(NameList, AnEmptyListHasNoEntryForAnyone) {
  host.Write(host.dataDir + "NAMELIST.DAT", "");
  EXPECT_EQ(LookupGameName(visit(), "Bob Jones"), "");
}

TEST_F(NameList, AMissingListIsAnErrorOfTheNoNameReport) {
  std::filesystem::remove(host.dataDir + "NAMELIST.DAT");
  std::optional<ModuleError> error =
      CaughtModuleError([&] { LookupGameName(visit(), "Bob Jones"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Report(), ErrorReport::kNoName);
  EXPECT_EQ(error->Context(), "Unknown.");
  EXPECT_EQ(error->what(),
            "cannot open " + host.dataDir + "NAMELIST.DAT: No such file or directory");
}

}  // namespace
}  // namespace wmbls
