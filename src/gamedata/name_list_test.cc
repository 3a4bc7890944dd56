#include "gamedata/name_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/player_file.h"
#include "gamedata/visit.h"
#include "platform/disk.h"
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
    run.visit.paths.hostDataDirectory = host.dataDir;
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
    visit().handlerInForce = ErrorHandler::kMain;
    EXPECT_EQ(LookupGameName(visit(), c.userName), c.gameName) << "[" << c.userName << "]";
    EXPECT_EQ(visit().handlerInForce, ErrorHandler::kMain) << c.userName;
  }
}

TEST_F(NameList, ALineWithoutTildeBeforeTheCallersLineIsAnError) {
  for (const std::string& bad : {std::string(""), std::string("Carl Kent Carl")}) {
    host.WriteNameList({"Alice Smith~Alice", bad, "Bob Jones~Bobby"});
    bool raised = false;
    try {
      LookupGameName(visit(), "Bob Jones");
    } catch (const std::exception&) {
      raised = true;
      EXPECT_EQ(visit().handlerInForce, ErrorHandler::kNoName) << "[" << bad << "]";
    }
    EXPECT_TRUE(raised) << "[" << bad << "]";
    InstallHandler(visit(), ErrorHandler::kMain);
  }
}

TEST_F(NameList, LinesAfterTheCallersLineAreNotRead) {
  host.WriteNameList({"Bob Jones~Bobby", "", "no tilde at all"});
  EXPECT_EQ(LookupGameName(visit(), "Bob Jones"), "Bobby");
  EXPECT_EQ(visit().handlerInForce, ErrorHandler::kMain);
}

TEST_F(NameList, AnEmptyListHasNoEntryForAnyone) {
  host.Write(host.dataDir + "NAMELIST.DAT", "");
  EXPECT_EQ(LookupGameName(visit(), "Bob Jones"), "");
  EXPECT_EQ(visit().handlerInForce, ErrorHandler::kMain);
}

TEST_F(NameList, AMissingListIsAnErrorWhileTheNoNameHandlerIsInForce) {
  std::filesystem::remove(host.dataDir + "NAMELIST.DAT");
  bool raised = false;
  try {
    LookupGameName(visit(), "Bob Jones");
  } catch (const FileError&) {
    raised = true;
    EXPECT_EQ(visit().handlerInForce, ErrorHandler::kNoName);
  }
  EXPECT_TRUE(raised);
}

}  // namespace
}  // namespace wmbls
