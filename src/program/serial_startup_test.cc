#include "program/serial_startup.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/text.h"
#include "program/visit.h"
#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

// The nine items of a modem file, one a line, as the host writes them.
std::string Modem(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

// What the modem file makes of the open: the caller's name, the arguments
// the port is opened with (port, irq, data bits, parity, stop bits, speed,
// flow control, FOSSIL), whether the line counts as remote, and whether the
// program ended at once with the sysop's FOSSIL message.
TEST(OpenSerialLink, OpensThePortWithTheModemFilesItemsAndNoSpeed) {
  struct Case {
    const char* name;
    std::string modem;
    bool driver;
    std::string userName;
    std::vector<int> arguments;
    int16_t remote;
    bool fossilMessage;
  } cases[] = {
      {"fossil on COM1",
       Modem({"Bob Jones", "1", "0", "8", "0", "1", "38400", "2", "1"}),
       true,
       "Bob Jones",
       {1, 0, 8, 0, 1, 0, 2, 1},
       1,
       false},
      {"port 0 with FOSSIL selected is local",
       Modem({"Bob", "0", "0", "8", "0", "1", "38400", "0", "1"}),
       false,
       "Bob",
       {0, 0, 8, 0, 1, 0, 0, 1},
       0,
       false},
      {"UART at a base address",
       Modem({"Bob", "1016", "4", "7", "2", "2", "2400", "3", "0"}),
       false,
       "Bob",
       {1016, 4, 7, 2, 2, 0, 3, 0},
       1,
       false},
      {"no driver answering",
       Modem({"Bob", "1", "0", "8", "0", "1", "38400", "0", "1"}),
       false,
       "Bob",
       {1, 0, 8, 0, 1, 0, 0, 1},
       0,
       true},
      {"only FOSSIL 1 is checked",
       Modem({"Bob", "2", "0", "8", "0", "1", "38400", "1", "2"}),
       false,
       "Bob",
       {2, 0, 8, 0, 1, 0, 1, 2},
       1,
       false},
      // Numbers are rounded, halves to even; blanks inside are ignored.
      {"rounded items",
       Modem({" Bob ", "1 0 1 6", "3.5", "7.5", "2.5", "1.5", "9600", "0.4", "0"}),
       false,
       "Bob",
       {1016, 4, 8, 2, 2, 0, 0, 0},
       1,
       false},
      {"quoted name with a comma",
       Modem({"\"Jones, Bob\"", "1", "0", "8", "0", "1", "38400", "0", "1"}),
       true,
       "Jones, Bob",
       {1, 0, 8, 0, 1, 0, 0, 1},
       1,
       false},
      // An unquoted comma splits the name: every later item shifts by one.
      {"unquoted comma",
       Modem({"Jones, Bob", "1", "0", "8", "0", "1", "2400", "0", "1"}),
       true,
       "Jones",
       {0, 1, 0, 8, 0, 0, 2400, 0},
       0,
       false},
      {"all on one line",
       "Bob,1,0,8,0,1,38400,3,1,extra\r\n",
       true,
       "Bob",
       {1, 0, 8, 0, 1, 0, 3, 1},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostFixture host;
    host.Write(host.hostDir + "MODEM.CFG", c.modem);
    VisitRun run(host);
    run.world.serial.fossilPresent = c.driver;
    bool ended = false;
    try {
      OpenSerialLink(run.visit);
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(run.visit.label.bbsUserName, c.userName);
    EXPECT_EQ(run.world.serial.openCount, 1);
    EXPECT_EQ(run.world.serial.openArguments, c.arguments);
    EXPECT_EQ(run.visit.line.remote, c.remote);
    EXPECT_EQ(ended, c.fossilMessage);
    if (c.fossilMessage) {
      EXPECT_EQ(run.visit.line.localReport,
                (std::vector<std::string>{" SYSOP: Fossil was not initialized correctly."}));
    } else {
      EXPECT_TRUE(run.visit.line.localReport.empty());
    }
    EXPECT_TRUE(run.world.serial.sent.empty());
    EXPECT_TRUE(run.recorder.writes.empty());
  }
}

// A line that did not open: with FOSSIL selected, below the unchanged
// FOSSIL line, what the system said about it, on the local screen and in
// the report for standard error; in UART mode the open reports nothing.
// Either way nothing reaches the caller and nothing is written.
TEST(OpenSerialLink, ALineThatDidNotOpenIsNamedBelowTheFossilLine) {
  const std::string failure = "cannot open /dev/ttyS0: No such file or directory";
  struct Case {
    const char* name;
    const char* useFossil;
    bool ended;
    std::vector<std::string> report;
  } cases[] = {
      {"FOSSIL", "1", true, {" SYSOP: Fossil was not initialized correctly.", failure}},
      {"UART", "0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostFixture host;
    host.Write(host.hostDir + "MODEM.CFG",
               Modem({"Bob", "1", "0", "8", "0", "1", "38400", "0", c.useFossil}));
    VisitRun run(host);
    run.world.serial.fossilPresent = false;
    run.world.serial.openFailure = failure;
    bool ended = false;
    try {
      OpenSerialLink(run.visit);
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(run.visit.line.localReport, c.report);
    for (size_t i = 0; i < c.report.size(); ++i)
      EXPECT_EQ(TrimTrailingBlanks(run.Row(static_cast<int>(i) + 1)), c.report[i]);
    EXPECT_EQ(run.visit.line.remote, c.ended ? 0 : 1);
    EXPECT_TRUE(run.world.serial.sent.empty());
    EXPECT_TRUE(run.recorder.writes.empty());
  }
}

TEST(OpenSerialLink, TheDriversAnswerIsKeptInTheInterruptLine) {
  HostFixture host;
  VisitRun run(host);
  OpenSerialLink(run.visit);
  EXPECT_EQ(run.visit.serial.commIrq, 0x1954);
  EXPECT_EQ(run.visit.serial.commPort, 1);
  EXPECT_EQ(run.visit.serial.speed, 38400);  // read, though not applied
}

TEST(OpenSerialLink, EachNodeReadsItsOwnModemFile) {
  HostFixture host;
  host.Write(host.hostDir + "modem.7",
             Modem({"Node Seven", "0", "0", "8", "0", "1", "0", "0", "0"}));
  VisitRun run(host);
  run.visit.label.node = 7;
  OpenSerialLink(run.visit);
  EXPECT_EQ(run.visit.label.bbsUserName, "Node Seven");
}

TEST(OpenSerialLink, AMissingOrShortModemFileIsAnErrorBeforeAnyOpen) {
  for (const std::string& contents :
       {std::string(), Modem({"Bob", "1", "0", "8", "0", "1", "38400", "0"})}) {
    HostFixture host;
    host.Write(host.hostDir + "MODEM.CFG", contents);
    VisitRun run(host);
    EXPECT_THROW(OpenSerialLink(run.visit), ModuleError) << contents;
    EXPECT_EQ(run.world.serial.openCount, 0);
  }
  HostFixture host;
  std::remove((host.hostDir + "MODEM.CFG").c_str());
  VisitRun run(host);
  EXPECT_THROW(OpenSerialLink(run.visit), std::exception);
  EXPECT_EQ(run.world.serial.openCount, 0);
}

}  // namespace
}  // namespace wmbls
