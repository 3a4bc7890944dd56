// The visit's lines in the call log, for every way a visit ends, on the
// fake platform's clock; and the visit's screens the same with the log as
// without it.
#include "program/call_lines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/call_log.h"
#include "platform/signals.h"
#include "program/visit.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/case_names.h"

namespace wmbls {
namespace {

class RecordedLog : public CallLog {
 public:
  void Write(const CallLine& line) override { lines.push_back(line); }
  std::vector<CallLine> lines;
};

const LogTime kStart{2026, 5, 14, 21, 3, 7, 120};

struct EndingCase {
  const char* name;
  std::function<void(HostFixture&)> arrange;
  std::function<void(VisitRun&)> script;
  CallEnding ending;
  std::string game;        // on both lines; empty: not known
  int64_t seconds;         // the call's length on the fake clock
  std::string causeStart;  // of an error
};

std::string Label(const EndingCase& c) { return c.name; }
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class CallLines : public ::testing::TestWithParam<EndingCase> {
 protected:
  void TearDown() override {
    ClearStopRequest();
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
  }
};

// The first line is the call coming in, stamped with the call's start, the
// last its end, and between them each line the local screen showed alone,
// as it was shown, with the node.
TEST_P(CallLines, TheCallsLinesTellHowItEnded) {
  const EndingCase& c = GetParam();
  HostFixture host;
  c.arrange(host);
  std::unique_ptr<HeldLock> otherNode;
  std::unique_ptr<Disk> otherDisk = MakeSystemDisk(host.hostDir);
  if (c.ending == CallEnding::kAlreadyInside)
    otherNode = otherDisk->TryLock(host.moduleDir + "INSIDE.1.LCK");
  VisitRun run(host);
  RecordedLog log;
  StartCall(run.visit, log, "/srv/board", "198.51.100.7:40112", kStart);
  c.script(run);
  run.Run();
  EndCall(run.visit);

  ASSERT_GE(log.lines.size(), 2u);
  const CallLine& in = log.lines.front();
  const CallLine& end = log.lines.back();
  EXPECT_EQ(in.kind, CallLine::Kind::kIn);
  EXPECT_EQ(in.time, kStart);
  EXPECT_EQ(end.kind, CallLine::Kind::kEnd);
  EXPECT_FALSE(end.time.has_value());  // stamped as it is written
  for (const CallLine* line : {&in, &end}) {
    EXPECT_EQ(line->board, "/srv/board");
    EXPECT_EQ(line->node, 0);
    EXPECT_EQ(line->user, c.ending == CallEnding::kUnknownCaller ? "Nobody Known" : "Bob Jones");
    EXPECT_EQ(line->game, c.game);
    EXPECT_EQ(line->peer, "198.51.100.7:40112");
  }
  EXPECT_EQ(end.ending, c.ending) << CallEndingName(end.ending) << ": " << end.text;
  EXPECT_EQ(end.seconds, c.seconds);
  if (c.ending == CallEnding::kError) {
    EXPECT_EQ(end.text.rfind(c.causeStart, 0), 0u) << end.text;
  } else {
    EXPECT_EQ(end.text, "");
  }
  std::vector<std::string> reports;
  for (size_t i = 1; i + 1 < log.lines.size(); ++i) {
    EXPECT_EQ(log.lines[i].kind, CallLine::Kind::kReport);
    EXPECT_EQ(log.lines[i].node, 0);
    EXPECT_EQ(log.lines[i].board, "/srv/board");
    reports.push_back(log.lines[i].text);
  }
  EXPECT_EQ(reports, run.visit.line.localReport);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, CallLines,
    ::testing::Values(
        EndingCase{"Left", [](HostFixture&) {},
                   [](VisitRun& run) { run.world.Caller("x").Caller("*"); }, CallEnding::kLeft,
                   "Bobby", 0, ""},
        EndingCase{"HungUp", [](HostFixture&) {},
                   [](VisitRun& run) { run.world.Caller("x").DropCarrier(); }, CallEnding::kHungUp,
                   "Bobby", 0, ""},
        EndingCase{"HungUpBySignal", [](HostFixture&) {},
                   [](VisitRun& run) {
                     run.world.Caller("x").Do([] {
                       InstallStopSignals();
                       raise(SIGHUP);
                     });
                   },
                   CallEnding::kHungUp, "Bobby", 0, ""},
        EndingCase{"CutOffByTheSysop", [](HostFixture&) {},
                   [](VisitRun& run) {
                     run.world.Caller("x").Do([] {
                       InstallStopSignals();
                       raise(SIGTERM);
                     });
                   },
                   CallEnding::kCutOff, "Bobby", 0, ""},
        // A minute on the clock, and no key: the time runs out at the title.
        EndingCase{"TimeUp", [](HostFixture& host) { host.WriteTimeLeft("1\r\n0\r\n"); },
                   [](VisitRun&) {}, CallEnding::kTimeUp, "Bobby", 1, ""},
        EndingCase{"Idle", [](HostFixture&) {}, [](VisitRun&) {}, CallEnding::kIdle, "Bobby", 121,
                   ""},
        // Half a second: the caller's lock is tried again for
        // kDeadHolderGrace before another node counts as holding it.
        EndingCase{"AlreadyInside", [](HostFixture&) {},
                   [](VisitRun& run) { run.world.Caller("x"); }, CallEnding::kAlreadyInside,
                   "Bobby", 1, ""},
        EndingCase{"UnknownCaller", [](HostFixture& host) { host.WriteModem("Nobody Known"); },
                   [](VisitRun&) {}, CallEnding::kUnknownCaller, "", 0, ""},
        // An error after the name list was read, and one before it.
        EndingCase{
            "ErrorInTheVisit",
            [](HostFixture& host) { std::remove((host.moduleDir + "WIMBLEST.ANS").c_str()); },
            [](VisitRun&) {}, CallEnding::kError, "Bobby", 2, "cannot open "},
        EndingCase{"ErrorBeforeTheNameList",
                   [](HostFixture& host) { std::remove((host.dataDir + "STUFF.DAT").c_str()); },
                   [](VisitRun&) {}, CallEnding::kError, "", 2, "cannot open "}),
    CaseName<EndingCase>);

// The caller and the local screen get the same bytes whether the visit
// writes a call log or not.
TEST(CallLinesScreens, TheLogChangesNothingTheCallerOrTheSysopSees) {
  for (bool alreadyInside : {false, true}) {
    std::string sent[2], screen[2];
    for (int logged = 0; logged < 2; ++logged) {
      HostFixture host;
      std::unique_ptr<Disk> otherDisk = MakeSystemDisk(host.hostDir);
      std::unique_ptr<HeldLock> other;
      if (alreadyInside) other = otherDisk->TryLock(host.moduleDir + "INSIDE.1.LCK");
      VisitRun run(host);
      RecordedLog log;
      if (logged == 1) StartCall(run.visit, log, "/srv/board", "", kStart);
      run.world.Caller("x").Caller("e").Caller("r").Caller("*");
      run.Run();
      EndCall(run.visit);
      EXPECT_EQ(log.lines.empty(), logged == 0);
      sent[logged] = run.Sent();
      screen[logged] = run.ScreenText();
    }
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(screen[0], screen[1]);
  }
}

// The first ending counts, but an error on the way out counts over it.
TEST(CallLinesEndings, AnErrorOnTheWayOutCountsOverTheEnding) {
  HostFixture host;
  VisitRun run(host);
  RecordedLog log;
  StartCall(run.visit, log, "/srv/board", "", kStart);
  NoteCallEnding(run.visit, CallEnding::kHungUp);
  NoteCallEnding(run.visit, CallEnding::kIdle);
  EXPECT_EQ(run.visit.call.ending, CallEnding::kHungUp);
  NoteCallEnding(run.visit, CallEnding::kError, "cannot write PLAYERS.DAT");
  NoteCallEnding(run.visit, CallEnding::kError, "a second failure");
  NoteCallEnding(run.visit, CallEnding::kLeft);
  EXPECT_EQ(run.visit.call.ending, CallEnding::kError);
  EXPECT_EQ(run.visit.call.cause, "cannot write PLAYERS.DAT");
  // Without a log nothing is written, and nothing fails.
  HostFixture other;
  VisitRun quiet(other);
  AnnounceCall(quiet.visit);
  LogReport(quiet.visit, "a report");
  EndCall(quiet.visit);
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace wmbls
