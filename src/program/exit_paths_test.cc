// Every way out of a visit: what the caller receives, what the local
// screen shows, and which host files change.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "gamedata/player_file.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "program/exits.h"
#include "program/run_visit.h"
#include "program/visit.h"
#include "terminal/caller_keys.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/terminal_test_support.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/recording_disk.h"

namespace wmbls {
namespace {

class ExitPaths : public ::testing::Test {
 protected:
  std::string Players() { return host.Read(host.dataDir + "PLAYERS.DAT"); }
  std::string TimeLeft() { return host.Read(host.hostDir + "TimeLeft.0"); }
  char InsideMarker() { return host.PlayerBytes(1)[48]; }  // column 49
  bool ScreenHas(VisitRun& run, const std::string& text) {
    return run.ScreenText().find(text) != std::string::npos;
  }
  // Makes the time-left file a directory, which no write replaces.
  void BlockTimeLeftFile() const {
    std::filesystem::remove(host.hostDir + "TimeLeft.0");
    std::filesystem::create_directories(host.hostDir + "TimeLeft.0/in the way");
  }
  // What the main handler shows when the blocked file is written after the
  // start-up.
  std::vector<std::string> BlockedTimeLeftReport() const {
    return {"Error Encountered:", "Possible: Unknown.",
            "cannot replace " + host.hostDir + "TimeLeft.0: Is a directory"};
  }

  HostFixture host;
};

TEST_F(ExitPaths, LeavingWritesTheTimeLeftAndTheRecordWithTheMarkerBlank) {
  VisitRun run(host);
  char markerAtTitle = 0;
  // Do runs its lambda when the script reaches that step, so the marker is sampled from the disk
  // before the first key and not after the visit.
  run.world.Do([&] { markerAtTitle = InsideMarker(); }).Caller("x").Caller("*");
  run.Run();
  EXPECT_EQ(markerAtTitle, '+');
  EXPECT_EQ(InsideMarker(), ' ');
  // The visit starts with 25:00 and no pause is scripted, so no second is taken off. Each number
  // is followed by a blank and preceded by a blank or a minus sign, as in "-1 " further down.
  EXPECT_EQ(TimeLeft(), " 25 \r\n 0 \r\n");
  EXPECT_EQ(run.world.serial.closeCount, 1);
  // The leave sends one line break after the command's two.
  EXPECT_EQ(run.Sent().substr(run.Sent().size() - 7), "*\r\n\r\n\r\n");
}

TEST_F(ExitPaths, TheRecordIsWrittenOnceBeforeTheTitleScreen) {
  VisitRun run(host);
  size_t writesAtTitle = 0;
  run.world.Do([&] { writesAtTitle = run.recorder.writes.size(); }).Caller("x");
  run.Run();
  // This has to be an ASSERT, because the next check indexes writes[0].
  ASSERT_EQ(writesAtTitle, 1u);
  // "@0+240" is offset 0 and length 240: the whole first record and nothing beyond it.
  EXPECT_NE(run.recorder.writes[0].find("PLAYERS.DAT@0+240"), std::string::npos);
}

// The visit ends as soon as the minutes reach 0, not at 0:00. From 1:00 the first tick borrows a
// minute and leaves 0:59, and that is what gets written.
TEST_F(ExitPaths, TimeUpWritesZeroAndFiftyNine) {
  host.WriteTimeLeft("1\r\n0\r\n");
  VisitRun run(host);
  run.Run();  // no key: the first tick at the title ends the visit
  EXPECT_EQ(TimeLeft(), " 0 \r\n 59 \r\n");
  EXPECT_EQ(InsideMarker(), ' ');
  std::string ending = ConvertColourCodes("`%\r\n\r\n`@Your time is up....\r\n\r\n");
  // Comparing the tail of what was sent proves that nothing follows the message, which a plain
  // find would not.
  EXPECT_EQ(run.Sent().substr(run.Sent().size() - ending.size()), ending);
}

// A negative time left is read as none: the same first tick ends it, and
// the host gets no negative time back.
TEST_F(ExitPaths, AVisitStartingWithNoMinutesEndsAtTheFirstTick) {
  for (const char* timeLeft : {"0\r\n0\r\n", "-5\r\n0\r\n", "-5\r\n-5\r\n"}) {
    host.WriteTimeLeft(timeLeft);
    VisitRun run(host);
    std::string fieldAtTitle;
    run.world.Do([&] { fieldAtTitle = run.Row(25).substr(54, 9); });
    double start = run.world.clock.Monotonic();
    run.Run();
    EXPECT_EQ(fieldAtTitle, "0:00     ") << timeLeft;
    EXPECT_EQ(TimeLeft(), " 0 \r\n 0 \r\n") << timeLeft;
    EXPECT_EQ(InsideMarker(), ' ');
    EXPECT_LE(run.world.clock.Monotonic() - start, 1.0);
    EXPECT_NE(run.Sent().find(ConvertColourCodes("`@Your time is up....")), std::string::npos);
  }
}

// The time can run out while a handler's report stands: the tick takes
// the normal way out, with the time left and the record written.
TEST_F(ExitPaths, TheTimeRunningOutDuringAnErrorReportLeavesTheNormalWay) {
  host.WriteTimeLeft("1\r\n0\r\n");
  std::remove((host.moduleDir + "WIMBLEST.ANS").c_str());
  VisitRun run(host);
  double start = run.world.clock.Monotonic();
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{
                "Error Encountered:", "Possible: Unknown.",
                "cannot open " + host.moduleDir + "WIMBLEST.ANS: No such file or directory"}));
  EXPECT_EQ(TimeLeft(), " 0 \r\n 59 \r\n");
  EXPECT_EQ(InsideMarker(), ' ');
  EXPECT_EQ(run.world.serial.closeCount, 1);
  EXPECT_LT(run.world.clock.Monotonic() - start, 2.0);  // before the pause was over
  std::string ending = ConvertColourCodes("`%\r\n\r\n`@Your time is up....\r\n\r\n");
  EXPECT_EQ(run.Sent().substr(run.Sent().size() - ending.size()), ending);
}

// Two pastes into the name field, each three times what the module holds,
// and the line drops: what the module had no room for is dropped, and the
// sysop is told once, as the visit ends, of all that was dropped; the
// caller's screen never shows the report.
TEST_F(ExitPaths, InputDroppedForWantOfRoomIsReportedOnceAsTheVisitEnds) {
  VisitRun run(host);
  const std::string paste(3 * kMostCallerBytesHeld, 'z');
  uint64_t droppedByTheFirst = 0;
  std::vector<std::string> reportMidway;
  run.world.Caller("x").Caller("e").Caller("b").Caller(paste).Do([&] {
    droppedByTheFirst = run.visit.line.keys.dropped;
    reportMidway = run.visit.line.localReport;
  });
  run.world.Caller(paste).DropCarrier();
  run.Run();
  ASSERT_TRUE(ScreenHas(run, "Who are you shopping for?"));
  EXPECT_GT(droppedByTheFirst, 0u);
  EXPECT_TRUE(reportMidway.empty());
  uint64_t dropped = run.visit.line.keys.dropped;
  EXPECT_GT(dropped, droppedByTheFirst);
  EXPECT_LT(dropped, 2 * paste.size());
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{" SYSOP: The caller sent more than the module holds; " +
                                      std::to_string(dropped) + " bytes were dropped."}));
  EXPECT_TRUE(ScreenHas(run, "The caller sent more than the module holds"));
  EXPECT_EQ(run.Sent().find("SYSOP"), std::string::npos);
}

// The two halves of leaving are separate here: the record is saved with its marker blank, while
// the time-left file keeps the bytes it had before the visit.
TEST_F(ExitPaths, CarrierLossSavesTheRecordButNotTheTime) {
  std::string timeLeft = TimeLeft();
  VisitRun run(host);
  run.world.DropCarrier();
  run.Run();
  EXPECT_EQ(TimeLeft(), timeLeft);
  EXPECT_EQ(InsideMarker(), ' ');
  EXPECT_EQ(run.world.serial.closeCount, 1);
}

TEST_F(ExitPaths, TwoIdleMinutesEndTheVisitLikeALostCarrier) {
  std::string timeLeft = TimeLeft();
  VisitRun run(host);
  run.Run();
  EXPECT_EQ(TimeLeft(), timeLeft);
  EXPECT_EQ(InsideMarker(), ' ');
  // The fixture's clock counts from 1000, so the visit must last more than 120 and less than 123
  // seconds. The 25 minutes allowed are far from used up, which leaves the idle limit as the cause
  // of the ending.
  EXPECT_GT(run.world.clock.Monotonic(), 1000 + 120);
  EXPECT_LT(run.world.clock.Monotonic(), 1000 + 123);
}

TEST_F(ExitPaths, ABbsUserWithoutAGameNameLeavesQuietly) {
  host.WriteModem("Nobody Known");
  std::string players = Players();
  VisitRun run(host);
  run.Run();
  EXPECT_EQ(Players(), players);
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_TRUE(run.visit.line.localReport.empty());
  EXPECT_EQ(run.world.serial.closeCount, 1);
  EXPECT_EQ(run.Sent(), "\x1b[2J\x1b[1;1H");  // the cleared screen, nothing else
}

// One way to break the host before start-up, with the report expected from it. The test appends
// the cause to the report lines, so it must not be listed among them.
struct ErrorCase {
  const char* name;
  std::function<void(HostFixture&)> breakHost;
  std::vector<std::string> report;
  // The error below the report; "/x" stands for "cannot open <the
  // fixture's directory>x".
  std::string cause;
  // When false, the position of the report on the screen is simply not checked.
  bool screenCleared;
  // 0 for the cases that fail before the port is opened, which are the damaged modem file and the
  // missing host configuration.
  int portCloses;  // the port, once open, is handed back on every path
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one from ExitPaths.
class ErrorReports : public ExitPaths, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorReports, ReportLocallyAndWriteNothing) {
  const ErrorCase& c = GetParam();
  c.breakHost(host);
  std::string players = Players();
  std::string timeLeft = host.Exists(host.hostDir + "TimeLeft.0") ? TimeLeft() : "";
  VisitRun run(host);
  double start = run.world.clock.Monotonic();
  run.Run();
  std::vector<std::string> report = c.report;
  report.push_back(c.cause.find(": ") == std::string::npos || c.cause[0] != '/'
                       ? c.cause
                       : "cannot open " + host.RootDir() + c.cause.substr(1));
  EXPECT_EQ(run.visit.line.localReport, report);
  EXPECT_EQ(Players(), players);
  EXPECT_TRUE(run.recorder.writes.empty());
  if (!timeLeft.empty()) {
    EXPECT_EQ(TimeLeft(), timeLeft);
  }
  // The report stands two seconds before the program ends.
  EXPECT_GE(run.world.clock.Monotonic() - start, 2.0);
  EXPECT_LT(run.world.clock.Monotonic() - start, 3.0);
  // Nothing of it reaches the caller.
  for (const std::string& line : c.report) EXPECT_EQ(run.Sent().find(line), std::string::npos);
  if (c.screenCleared) {
    EXPECT_EQ(run.Row(1).substr(0, 18), "Error Encountered:");
  }
  EXPECT_EQ(run.world.serial.closeCount, c.portCloses);
}

// Each case fails before the first write of the player's record, which is why the test can demand
// that nothing was written. The case names become part of the test names, so they may hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    StartUp, ErrorReports,
    ::testing::Values(
        ErrorCase{"StuffMissing",
                  [](HostFixture& h) { std::remove((h.dataDir + "STUFF.DAT").c_str()); },
                  {"Error Encountered:", "Possible: STUFF.DAT is i/c."},
                  "/data/Stuff.Dat: No such file or directory",
                  true,
                  1},
        ErrorCase{"StuffShort",
                  [](HostFixture& h) { h.Write(h.dataDir + "STUFF.DAT", "a,b,c\r\n"); },
                  {"Error Encountered:", "Possible: STUFF.DAT is i/c."},
                  "Input past end of file",
                  true,
                  1},
        ErrorCase{
            "TimeLeftMissing",
            [](HostFixture& h) { std::remove((h.hostDir + "TimeLeft.0").c_str()); },
            {"Error Encountered:", "Possible: DATA directory not found... please run Install."},
            "/host/TimeLeft.0: No such file or directory",
            false,
            1},
        ErrorCase{
            "ModemFileShort",
            [](HostFixture& h) { h.Write(h.hostDir + "MODEM.CFG", "Bob\r\n1\r\n"); },
            {"Error Encountered:", "Possible: DATA directory not found... please run Install."},
            "Input past end of file",
            false,
            0},
        ErrorCase{"HostConfigMissing",
                  [](HostFixture& h) { std::remove((h.hostDir + "QUORVEX.CFG").c_str()); },
                  {"Error Encountered:", "Possible: EL.CFG:"},
                  "/host/QUORVEX.CFG: No such file or directory",
                  false,
                  0},
        ErrorCase{"NameListMissing",
                  [](HostFixture& h) { std::remove((h.dataDir + "NAMELIST.DAT").c_str()); },
                  {"No Name Found", "Possible: Unknown."},
                  "/data/NAMELIST.DAT: No such file or directory",
                  false,
                  1},
        ErrorCase{"NameListLineWithoutTilde",
                  [](HostFixture& h) {
                    // The empty line comes before the caller's own, so the search meets it before
                    // it can find a match.
                    h.WriteNameList({"", "Bob Jones~Bobby"});
                  },
                  {"No Name Found", "Possible: Unknown."},
                  "name list line without a tilde",
                  false,
                  1},
        ErrorCase{"NoPlayerRecord",
                  [](HostFixture& h) { h.WriteNameList({"Bob Jones~Robert"}); },
                  {"Error Encountered:", "Possible: Unknown."},
                  "no player record for Robert",
                  false,
                  1}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

// A count beyond the lines of a random file: the error handler names the
// file to the sysop.
TEST_F(ExitPaths, ARandomLineBeyondItsFileIsReportedNamingTheFile) {
  host.Write(host.moduleDir + "INVENTS.DAT", "3\r\nA\r\nB\r\n");
  VisitRun run(host, {0.9});
  run.RunRoutine([&] {
    PickRandomLine(run.visit.io.disk, run.visit.random, host.moduleDir, "INVENTS.DAT");
  });
  EXPECT_EQ(
      run.visit.line.localReport,
      (std::vector<std::string>{
          "Error Encountered:", "Possible: Couldn't read from " + host.moduleDir + "INVENTS.DAT",
          "Input past end of file"}));
}

// Without its title screen the visit ends through the error handler, which
// names the step in progress to the sysop.
TEST(TitleScreen, AMissingTitleFileEndsTheVisitThroughTheErrorHandler) {
  HostFixture host;
  std::filesystem::remove(host.moduleDir + "WIMBLEST.ANS");
  VisitRun run(host);
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{
                "Error Encountered:", "Possible: Unknown.",
                "cannot open " + host.moduleDir + "WIMBLEST.ANS: No such file or directory"}));
}

TEST_F(ExitPaths, AnErrorAfterLoadingSavesTheRecordThroughTheMainHandler) {
  std::remove((host.moduleDir + "WIMBLEST.ANS").c_str());
  VisitRun run(host);
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{
                "Error Encountered:", "Possible: Unknown.",
                "cannot open " + host.moduleDir + "WIMBLEST.ANS: No such file or directory"}));
  EXPECT_EQ(InsideMarker(), ' ');
}

TEST_F(ExitPaths, AnErrorWhileSavingReachesTheFatalHandler) {
  std::remove((host.moduleDir + "WIMBLEST.ANS").c_str());
  VisitRun run(host);
  // Saving succeeds at start-up; from the title screen on, writes fail.
  run.world.Do([&] { run.recorder.failWrites = true; });
  double start = run.world.clock.Monotonic();
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{
                "Error Encountered:", "Possible: Unknown.",
                "cannot open " + host.moduleDir + "WIMBLEST.ANS: No such file or directory",
                "Sysop: Fatal Error encountered!",
                "write refused: WriteAt " + host.dataDir + "PLAYERS.DAT@0+240"}));
  EXPECT_EQ(InsideMarker(), '+');  // the marker stays: the record was not saved
  EXPECT_GE(run.world.clock.Monotonic() - start, 5.0);
  EXPECT_EQ(run.world.serial.closeCount, 1);
}

// The time left cannot be written on the way out: the main handler reports
// the step in progress, and the record is still saved.
TEST_F(ExitPaths, ATimeLeftFileThatCannotBeWrittenStillSavesTheRecord) {
  VisitRun run(host);
  run.world.Do([&] { BlockTimeLeftFile(); }).Caller("x").Caller("*");
  run.Run();
  // Below the step, what failed: the time-left file, not the step's guess.
  EXPECT_EQ(run.visit.line.localReport, BlockedTimeLeftReport());
  EXPECT_EQ(InsideMarker(), ' ');
  EXPECT_EQ(run.world.serial.closeCount, 1);
}

// A step that named its own likely cause (a module file it read) names it
// for its own errors only: a later step that fails, here the time-left
// file on the way out, reports no cause it does not know.
struct EarlierStepCase {
  std::string name;
  std::function<void(HostFixture&)> prepare;
  std::vector<std::string> keysAtCounter;  // the step, through to the counter again
  std::string seen;                        // what shows that the step ran
};

void PrintTo(const EarlierStepCase& c, std::ostream* out) { *out << c.name; }

class EarlierStep : public ExitPaths, public ::testing::WithParamInterface<EarlierStepCase> {};

TEST_P(EarlierStep, ALaterErrorDoesNotReportTheEarlierStepsCause) {
  const EarlierStepCase& c = GetParam();
  c.prepare(host);
  VisitRun run(host);
  run.world.Caller("x").Caller("E");
  for (const std::string& key : c.keysAtCounter) run.world.Caller(key);
  run.world.Do([&] { BlockTimeLeftFile(); }).Caller("R").Caller("*");
  run.Run();
  EXPECT_NE(run.Sent().find(ConvertColourCodes(c.seen)), std::string::npos);
  EXPECT_TRUE(run.world.ScriptDone());
  EXPECT_EQ(run.visit.line.localReport, BlockedTimeLeftReport());
  EXPECT_EQ(InsideMarker(), ' ');  // the way out saved the record
}

INSTANTIATE_TEST_SUITE_P(
    ModuleFiles, EarlierStep,
    ::testing::Values(EarlierStepCase{"Survey",
                                      [](HostFixture& h) {
                                        h.Write(h.moduleDir + "GLITCH.DAT",
                                                "1\r\nIs up down?\r\nYes\r\nNo\r\nMaybe\r\n");
                                      },
                                      {"T", "1", " "},
                                      "`$  Is up down?"},
                      EarlierStepCase{"SpinningDoor",
                                      [](HostFixture& h) {
                                        PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
                                        bobby.moduleArea[19] = '9';  // intelligence 9
                                        h.WritePlayers({bobby, MakePlayer("Alice", "F", 5)});
                                        h.Write(h.moduleDir + "INVENTS.DAT",
                                                "1\r\nthe Pocket Sundial\r\n");
                                      },
                                      {"E", " "},
                                      "invent `3the Pocket Sundial"}),
    [](const ::testing::TestParamInfo<EarlierStepCase>& param) { return param.param.name; });

// A console whose status cannot be published: the first step of the
// start-up fails.
class StatusRefusingConsole : public FakeConsole {
 public:
  void SetStatus(const VisitStatus& /*status*/) override {
    throw std::runtime_error("status refused");
  }
};

// Before the host configuration is read no step has named a cause.
TEST_F(ExitPaths, AnErrorWhileReadingTheCommandLineNamesNoCause) {
  VisitRun run(host);
  StatusRefusingConsole console;
  Platform platform{run.world.clock, *run.disk, console, run.world.serial, run.world};
  Visit visit(platform, run.random);
  visit.commandTail = run.DefaultTail();
  RunVisit(visit);
  EXPECT_EQ(visit.line.localReport,
            (std::vector<std::string>{"Error Encountered:", "Possible: ", "status refused"}));
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_EQ(run.world.serial.openCount, 0);
}

// A port that will not close the first time it is asked to.
class PortClosingOnSecondTry : public FakeSerial {
 public:
  void ClosePort() override {
    if (!refused_) {
      refused_ = true;
      throw std::runtime_error("the port would not close");
    }
    FakeSerial::ClosePort();
  }

 private:
  bool refused_ = false;
};

// The item tables' report itself fails (here, closing the port): the main
// report follows, naming the same cause, and the common exit closes the
// port; nothing is written.
TEST_F(ExitPaths, AFailureOfTheItemTablesReportGetsTheMainReportWithItsCause) {
  std::remove((host.dataDir + "STUFF.DAT").c_str());
  VisitRun run(host);
  PortClosingOnSecondTry serial;
  Platform platform{run.world.clock, *run.disk, run.world.console, serial, run.world};
  Visit visit(platform, run.random);
  visit.commandTail = run.DefaultTail();
  RunVisit(visit);
  EXPECT_EQ(visit.line.localReport,
            (std::vector<std::string>{
                "Error Encountered:", "Possible: STUFF.DAT is i/c.",
                "cannot open " + host.dataDir + "Stuff.Dat: No such file or directory",
                "Error Encountered:", "Possible: STUFF.DAT is i/c.", "the port would not close"}));
  EXPECT_EQ(serial.closeCount, 1);
  EXPECT_TRUE(run.recorder.writes.empty());
}

// A disk that refuses every positioned write; should the visit try again
// and again, the machine dies on the third, so that the test ends.
class RefusingWrites : public RecordingDisk {
 public:
  using RecordingDisk::RecordingDisk;
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    if (++refused > 2) throw MachineDied{};
    throw FileError("write refused: WriteAt " + path + "@" + std::to_string(offset) + "+" +
                    std::to_string(data.size()));
  }
  int refused = 0;
};

// A stop signal while the reports stand does not cut them short: the main
// report, the exit's failure to save and the fatal report all run, once,
// and the record is not saved.
TEST_F(ExitPaths, AStopSignalDoesNotCutTheErrorReportsShort) {
  VisitRun run(host);
  RefusingWrites disk(*run.disk);
  Platform platform{run.world.clock, disk, run.world.console, run.world.serial, run.world};
  Visit visit(platform, run.random);
  visit.paths.hostDataDirectory = host.dataDir;
  visit.label.callerName = "Bobby";
  TakeCallerCopy(visit.caller, FindPlayer(visit.files, "Bobby").value());
  visit.caller.loaded = true;
  InstallStopSignals();
  ClearStopRequest();
  RunVisit(visit, [] {
    std::raise(SIGTERM);
    RaiseError("the step failed");
  });
  ClearStopRequest();
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
  EXPECT_EQ(
      visit.line.localReport,
      (std::vector<std::string>{"Error Encountered:", "Possible: Unknown.", "the step failed",
                                "Sysop: Fatal Error encountered!",
                                "write refused: WriteAt " + host.dataDir + "PLAYERS.DAT@0+240"}));
  EXPECT_EQ(disk.refused, 1);
}

TEST_F(ExitPaths, AFossilThatDoesNotAnswerEndsTheProgramBeforeAnything) {
  VisitRun run(host);
  run.world.serial.fossilPresent = false;
  std::string players = Players();
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{" SYSOP: Fossil was not initialized correctly."}));
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_TRUE(run.Sent().empty());
}

TEST_F(ExitPaths, PortZeroIsALocalVisitWithoutTheFossilCheck) {
  host.WriteModem("Bob Jones", 0, 1);
  VisitRun run(host);
  run.world.serial.fossilPresent = false;
  run.world.Key("x").Key("*");
  run.Run();
  EXPECT_TRUE(run.visit.line.localReport.empty());
  EXPECT_EQ(run.visit.line.remote, 0);
  EXPECT_EQ(run.world.serial.closeCount, 0);
  EXPECT_EQ(TimeLeft(), " 25 \r\n 0 \r\n");
}

// The pause of the error reports: seconds on the time-of-day clock, with
// the timer running meanwhile and keys left waiting.
TEST(WaitSeconds, LastsItsSecondsWithTheTimerRunningAndEndsAtOnceAcrossMidnight) {
  HostFixture host;
  VisitRun run(host);
  run.OpenLine();
  RunTimerWithStatusLine(run.visit, 10);
  run.world.Key("x");
  double start = run.world.clock.Monotonic();
  WaitSeconds(run.visit.timer, 3);
  EXPECT_GE(run.world.clock.Monotonic() - start, 3.0);
  EXPECT_LT(run.world.clock.Monotonic() - start, 4.0);
  EXPECT_EQ(run.visit.timer.minutesLeft * 60 + run.visit.timer.secondsLeft, 10 * 60 - 3);
  EXPECT_EQ(run.Row(25).substr(54, 9), "9:57     ");
  EXPECT_EQ(run.world.console.keys.size(), 1u);  // the key stays for the next read

  run.world.clock.Set(12, 22, 2026, 86400 - 0.5);
  start = run.world.clock.Monotonic();
  WaitSeconds(run.visit.timer, 30);
  EXPECT_LE(run.world.clock.Monotonic() - start, 1.0);
}

}  // namespace
}  // namespace wmbls
