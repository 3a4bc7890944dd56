#include "program/startup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "program/run_visit.h"
#include "program/visit.h"
#include "terminal/terminal_test_support.h"
#include "terminal/colour_text.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/recording_disk.h"

namespace wmbls {
namespace {

// Only two characters count: "N123" is read as "12", and "N #X" leaves " #", whose value is 0.
TEST(CommandTail, NodeNumberFromTheTwoCharactersAfterN) {
  struct Case {
    const char* tail;
    std::optional<int16_t> node;
  } cases[] = {
      {"N3 #C:\\WMBLS\\", 3}, {"N18 #X", 18}, {"N123 #X", 12},          {"N #X", 0},
      {"NX #X", 0},           {"n7 #x", 7},   {"#C:\\W", std::nullopt}, {"  N2", 2},
      {"", std::nullopt},     {"N-5 #X", -5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NodeFromTail(NormaliseCommandTail(c.tail)), c.node) << c.tail;
}

// The highest node a launcher may hand out is the highest the tail can
// name: one more reads as another node.
TEST(CommandTail, HighestNodeIsTheHighestTheTailCanName) {
  std::string highest = std::to_string(kHighestNode);
  std::string beyond = std::to_string(kHighestNode + 1);
  EXPECT_EQ(NodeFromTail(NormaliseCommandTail("N" + highest + " #X")), kHighestNode);
  EXPECT_NE(NodeFromTail(NormaliseCommandTail("N" + beyond + " #X")), kHighestNode + 1);
}

TEST(CommandTail, ModuleDirectoryAfterTheHashAlwaysEndsInASeparator) {
  struct Case {
    const char* tail;
    std::optional<std::string> directory;
  } cases[] = {
      {"N2 #C:\\WMBLS", "C:\\WMBLS\\"},
      {"N2 #C:\\WMBLS\\", "C:\\WMBLS\\"},
      {"n2 #c:\\wmbls\\  ", "C:\\WMBLS\\"},
      {"N2 #", "\\"},
      {"N2 #/srv/bbs/wmbls/", "/SRV/BBS/WMBLS/"},
      {"N2 #/srv/bbs/wmbls", "/SRV/BBS/WMBLS/"},
      {"N2 #module/\\", "MODULE/\\"},
      {"N2 #/srv/bbs\\wmbls", "/SRV/BBS\\WMBLS\\"},
      {"N2", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModuleDirectoryFromTail(NormaliseCommandTail(c.tail)), c.directory) << c.tail;
}

TEST(StartVisit, WithoutANodeShowsTheNodeMessageLocallyOnly) {
  HostFixture host;
  VisitRun run(host);
  EXPECT_EQ(run.Run("#C:\\WMBLS\\"), 0);
  EXPECT_EQ(run.Row(1), PadField("Note: You must now pass a node number to Quorvex, in the", 80));
  EXPECT_EQ(run.Row(4), PadField("      so on.  Read the .docs for info on setting this up.", 80));
  EXPECT_EQ(run.world.console.Screen().At(1, 1).fg, 15);
  EXPECT_EQ(run.world.console.Screen().CursorRow(), 7);  // two empty lines follow
  EXPECT_EQ(run.visit.line.localReport.size(), 4u);
  EXPECT_EQ(run.world.serial.openCount, 0);
  EXPECT_TRUE(run.recorder.writes.empty());
}

TEST(StartVisit, WithANodeButNoDirectoryEndsAtOnceWithNoOutput) {
  HostFixture host;
  VisitRun run(host);
  EXPECT_EQ(run.Run("N0"), 0);
  EXPECT_EQ(run.ScreenText(), VisitRun(host).ScreenText());
  EXPECT_TRUE(run.visit.line.localReport.empty());
  EXPECT_EQ(run.world.serial.openCount, 0);
  EXPECT_TRUE(run.recorder.writes.empty());
}

// A module directory that does not exist is reported as the command line
// spelt it, though the tail is read in capitals; where the path was found
// whatever its case, with the case the file system has.
TEST(StartVisit, AMissingModuleDirectoryIsReportedAsTheCommandLineSpeltIt) {
  HostFixture host;
  VisitRun run(host);
  EXPECT_EQ(run.Run("N0 #" + FoldUpper(host.RootDir()) + "NoMod"), 0);
  std::string expected =
      "cannot open " + host.RootDir() + "NoMod/INSIDE.1.LCK: No such file or directory";
  EXPECT_NE(
      std::find(run.visit.line.localReport.begin(), run.visit.line.localReport.end(), expected),
      run.visit.line.localReport.end())
      << ::testing::PrintToString(run.visit.line.localReport);
  // The texts that show the module directory keep it in capitals.
  EXPECT_EQ(run.visit.paths.moduleDirectory, FoldUpper(host.RootDir()) + "NOMOD/");
}

// A disk on which reading the item tables takes a while.
class SlowTablesDisk : public RecordingDisk {
 public:
  SlowTablesDisk(Disk& inner, FakeClock& clock, double seconds)
      : RecordingDisk(inner), clock_(clock), seconds_(seconds) {}
  std::string ReadFile(const std::string& path) override {
    // The time passes inside the table load, while StartVisit still holds the timer.
    if (FoldUpper(path).find("STUFF.DAT") != std::string::npos) clock_.Advance(seconds_);
    return RecordingDisk::ReadFile(path);
  }

 private:
  FakeClock& clock_;
  double seconds_;
};

// The timer is held while the start-up loads: a second that passed then is
// one tick, counted when the timer is released, before the first status
// line; more seconds are still one tick.
TEST(StartVisit, TheFirstStatusLineShowsTheOneHeldTick) {
  struct Case {
    double loading;
    std::string field;
  } cases[] = {{0, "25:00    "}, {0.5, "25:00    "}, {1, "24:59    "}, {7, "24:59    "}};
  for (const Case& c : cases) {
    HostFixture host;
    VisitRun run(host);
    SlowTablesDisk disk(*run.systemDisk, run.world.clock, c.loading);
    Platform platform{run.world.clock, disk, run.world.console, run.world.serial, run.world};
    Visit visit(platform, run.random);
    visit.commandTail = run.DefaultTail();
    std::string fieldAtTitle;
    // Samples the time field, columns 55 to 63 of the status row, at the title. Then "x" moves on
    // to the shop and "*" leaves it, so that RunVisit returns.
    run.world.Do([&] { fieldAtTitle = run.Row(25).substr(54, 9); }).Caller("x").Caller("*");
    RunVisit(visit);
    EXPECT_EQ(fieldAtTitle, c.field) << c.loading;
  }
}

// The title screen made with an ANSI art editor ends at its Ctrl-Z, on
// both screens.
TEST(EndOfText, TheTitleScreenEndsAtCtrlZOnBothScreens) {
  HostFixture host;
  host.Write(host.moduleDir + "WIMBLEST.ANS", kArt + SauceTail());
  VisitRun run(host);
  std::string localAtTitle;
  run.world.Do([&] { localAtTitle = run.ScreenText(); }).Caller("x").Caller("*");
  run.Run();

  // Each line of the art as ShowText sends it, then the cursor to row 24
  // for the key prompt: nothing of the tail between them.
  std::string art;
  for (const std::string& line : SplitLines(kArt)) art += ConvertColourCodes(line);
  const std::string& sent = run.Sent();
  size_t at = sent.find(art);
  ASSERT_NE(at, std::string::npos);
  const std::string toPrompt = "\x1b[24;1H";
  EXPECT_EQ(sent.substr(at + art.size(), toPrompt.size()), toPrompt);
  ExpectNoTail(sent, "the caller's line");
  ExpectNoTail(localAtTitle, "the local screen");
  EXPECT_NE(localAtTitle.find("Glitch's place"), std::string::npos) << localAtTitle;
}

}  // namespace
}  // namespace wmbls
