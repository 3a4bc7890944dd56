// Whole visits: one visit at a time for each player, whatever node they
// call on, as the start-up takes the caller's record (gamedata/inside_lock.h).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "gamedata/player_file.h"
#include "program/startup.h"
#include "program/visit.h"
#include "terminal/colour_text.h"
#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

const std::string kAlreadyInside =
    "\r\n`9Glitch squints at you, then at the door. `6'Funny... you're already\r\n"
    "`6 in here, on another node. One of you at a time, please.'\r\n\r\n";

// Bobby (record 1) calls on node 0 while another node's visit may hold a
// player's record.
class InsideLock : public ::testing::Test {
 protected:
  InsideLock() { host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5)}); }
  std::string Players() { return host.Read(host.dataDir + "PLAYERS.DAT"); }
  std::string TimeLeft() { return host.Read(host.hostDir + "TimeLeft.0"); }
  // Another node's visit, holding record r's lock as its visit does.
  std::unique_ptr<HeldLock> OtherNodeInside(int r) {
    return otherNode->TryLock(host.moduleDir + "INSIDE." + std::to_string(r) + ".LCK");
  }
  bool Saw(VisitRun& run, const std::string& colourText) {
    return run.Sent().find(ConvertColourCodes(colourText)) != std::string::npos;
  }

  HostFixture host;
  std::unique_ptr<Disk> otherNode = MakeSystemDisk(host.hostDir);
};

TEST_F(InsideLock, ASecondVisitOfThePlayerIsToldAndChangesNothing) {
  std::unique_ptr<HeldLock> other = OtherNodeInside(1);
  ASSERT_NE(other, nullptr);
  std::string players = Players(), timeLeft = TimeLeft();
  VisitRun run(host);
  run.world.Caller("x");
  EXPECT_EQ(run.Run(), 0);

  EXPECT_TRUE(Saw(run, kAlreadyInside));
  EXPECT_EQ(Players(), players);
  EXPECT_EQ(TimeLeft(), timeLeft);
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_EQ(run.visit.line.localReport,
            std::vector<std::string>{"Sysop: Bobby is already inside on another node."});
  EXPECT_EQ(run.world.serial.closeCount, 1);
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(InsideLock, AVisitHoldsItsPlayersRecordUntilItEnds) {
  VisitRun run(host);
  bool heldDuringVisit = false;
  run.world.Do([&] { heldDuringVisit = OtherNodeInside(1) == nullptr; }).Caller("x").Caller("*");
  run.Run();
  EXPECT_TRUE(heldDuringVisit);
  run.visit.caller.insideLock.reset();  // the visit's process ends
  EXPECT_NE(OtherNodeInside(1), nullptr);
  // The lock file stays, empty.
  EXPECT_EQ(std::filesystem::file_size(host.moduleDir + "INSIDE.1.LCK"), 0u);
}

TEST_F(InsideLock, AnotherPlayerInsideDoesNotStandInTheWay) {
  std::unique_ptr<HeldLock> alice = OtherNodeInside(2);
  VisitRun run(host);
  char marker = 0;
  run.world.Do([&] { marker = host.PlayerBytes(1)[48]; }).Caller("x").Caller("*");
  run.Run();
  EXPECT_EQ(marker, '+');
  EXPECT_FALSE(Saw(run, kAlreadyInside));
}

// Another node's visit of the same player saves the record as it leaves,
// just before it lets go: the visit takes the record as it is once it holds
// it, and keeps what the other visit saved.
TEST_F(InsideLock, TheRecordIsTakenAsItIsOnceTheVisitHoldsIt) {
  VisitRun run(host);
  run.recorder.beforeTryLock = [&] {
    PlayerRecord saved = ParsePlayerRecord(host.PlayerBytes(1));
    saved.moneyOnHand = "777";
    std::string players = Players();
    players.replace(0, kPlayerRecordLength, PlayerRecordBytes(saved));
    host.Write(host.dataDir + "PLAYERS.DAT", players);
  };
  run.world.Caller("x").Caller("*");
  run.Run();
  EXPECT_FALSE(Saw(run, kAlreadyInside));
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand, "777");
}

// A record that moved between the search and the hold (the file rewritten
// meanwhile) is not taken: the visit ends through the error handler and
// writes no record.
TEST_F(InsideLock, ARecordThatMovedBeforeItWasHeldIsNotTaken) {
  VisitRun run(host);
  std::string moved;
  run.recorder.beforeTryLock = [&] {
    host.WritePlayers({MakePlayer("Alice", "F", 5), MakePlayer("Bobby", "M", 3)});
    moved = Players();
  };
  run.Run();
  EXPECT_EQ(run.visit.line.localReport,
            (std::vector<std::string>{"Error Encountered:", "Possible: Unknown.",
                                      "the record of Bobby moved while the visit began"}));
  EXPECT_EQ(Players(), moved);
}

// A visit killed outright leaves no lock held: the system releases it with
// the process.
TEST_F(InsideLock, AVisitThatDiesLeavesTheRecordFree) {
  pid_t child = fork();
  if (child == 0) {
    std::unique_ptr<HeldLock> held = OtherNodeInside(1);
    _exit(held ? 0 : 1);  // dies holding it
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  VisitRun run(host);
  run.world.Caller("x").Caller("*");
  run.Run();
  EXPECT_FALSE(Saw(run, kAlreadyInside));
  EXPECT_EQ(host.PlayerBytes(1)[48], ' ');
  EXPECT_FALSE(run.recorder.writes.empty());
}

}  // namespace
}  // namespace wmbls
