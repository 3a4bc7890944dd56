// The real program waiting for a lock that another process holds: a stop
// signal ends the visit at once with nothing charged; a wait that runs out
// is told to the caller, and the visit goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "gamedata/player_file.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/lock_holder.h"
#include "testing/platform/pty_pair.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

// Bobby calls on node 0 and buys Alice a rose while FLIRT.2.LCK is held;
// answers until the price is agreed, when the module takes the lock.
class BuyingWhileLocked : public ::testing::Test {
 protected:
  BuyingWhileLocked() {
    host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5)});
    host.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice"});
    line.fd = pty.master();
  }
  void Start() {
    std::string device = pty.slavePath();
    child.Start(
        {std::string(WMBLS_BINARY_DIR) + "/wmbls", "N0", "#" + host.moduleDir}, host.hostDir,
        [device] {
          setenv("WMBLS_COM1", device.c_str(), 1);
          // No sysop's terminal: the reports go to standard error.
          int null = open("/dev/null", O_RDWR);
          dup2(null, 0);
          dup2(null, 1);
        },
        false);
  }
  // Types each reply once its trigger has been seen `times` times in all.
  void Answer(const std::vector<std::pair<std::string, std::string>>& answers, int times = 1) {
    for (const auto& [trigger, reply] : answers) {
      ASSERT_TRUE(Sees(trigger, 10, times)) << trigger << "\n" << line.text << child.errors();
      pty.Type(reply);
    }
  }
  // From the counter's prompt, seen `times` times, to the price agreed.
  void Buy(int times) {
    Answer({{kCounterKeys, "B"}}, times);
    Answer({{std::string(16, '\b') + "\xDE\b", "ali\r"},
            {"(Y/N)", "Y"},
            {"1234\x1b[1;36;40m0", "2"},
            {"Will you pay that? (Y/n)", "Y"}});
  }
  void StartAndBuy() {
    Start();
    Answer({{"PresS AnY KeY", "k"}, {"SE\x1b[1;36;40m*", "E"}});
    Buy(1);
  }
  bool Sees(const std::string& text, double seconds = 10, int times = 1) {
    auto start = SteadyClock::now();
    while (line.Count(text) < times) {
      if (SecondsSince(start) > seconds) return false;
      line.Pump(20);
      child.PumpErrors();
    }
    return true;
  }
  int Ended(double seconds) {
    return child.Ended(seconds, [this](int ms) { line.Pump(ms); });
  }
  // A second into the wait, `signal`: the program ends at once, in order,
  // having sold nothing.
  void StopDuringTheWait(int signal) {
    LockHolder other(Flirt() + ".LCK");
    ASSERT_TRUE(other.held());
    StartAndBuy();
    EXPECT_EQ(Ended(1.0), -1);
    auto start = SteadyClock::now();
    child.Signal(signal);
    int status = Ended(5);
    EXPECT_TRUE(EndedWell(status)) << status << child.errors();
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_EQ(Money(), "1000");
    EXPECT_FALSE(host.Exists(Flirt()));
    EXPECT_EQ(line.Count("happy to sell"), 0);
  }
  static constexpr const char* kCounterKeys = "BELTG\x1b[1;36;40mR";
  std::string Money() { return ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand; }
  std::string Flirt() const { return host.moduleDir + "FLIRT.2"; }

  HostFixture host;
  PtyPair pty;
  OutputReader line;
  ModuleChild child;
};

TEST_F(BuyingWhileLocked, TermEndsTheWaitAtOnce) { StopDuringTheWait(SIGTERM); }
TEST_F(BuyingWhileLocked, HangUpSignalEndsTheWaitAtOnce) { StopDuringTheWait(SIGHUP); }

TEST_F(BuyingWhileLocked, TheWaitEndsInBoundedTimeNamingTheFile) {
  LockHolder other(Flirt() + ".LCK");
  ASSERT_TRUE(other.held());
  auto start = SteadyClock::now();
  StartAndBuy();
  ASSERT_TRUE(Sees("stock room is jammed shut", 20)) << line.text << child.errors();
  double waited = SecondsSince(start);
  EXPECT_GE(waited, 9.5);
  EXPECT_LT(waited, 15.0);
  // Back to the counter, out of the shop and home the normal way.
  for (const auto& [trigger, reply] : std::vector<std::pair<std::string, std::string>>{
           {"PresS AnY KeY", "k"}, {"BELTG\x1b[1;36;40mR", "R"}, {"SE\x1b[1;36;40m*", "*"}}) {
    ASSERT_TRUE(Sees(trigger, 10, 2)) << trigger << "\n" << line.text;
    pty.Type(reply);
  }
  EXPECT_TRUE(EndedWell(Ended(10))) << child.errors();
  for (int i = 0; i < 100; ++i) child.PumpErrors();  // all that is still in the pipe
  EXPECT_EQ(Money(), "1000");
  EXPECT_FALSE(host.Exists(Flirt()));
  EXPECT_NE(child.errors().find("FLIRT.2; nothing was charged."), std::string::npos)
      << child.errors();
  EXPECT_NE(child.errors().find("cannot lock " + Flirt() +
                                ": another process has held it for 10 seconds"),
            std::string::npos)
      << child.errors();
}

// The visit goes on past a lock held longer than the wait: Glitch tells the
// caller at the talk (the caller's own delivery file held) and the counter
// comes back; the rose then bought is sold, paid and confirmed with the
// recipient's mail box held, and only its hint waits.
TEST_F(BuyingWhileLocked, ALockHeldAtTheTalkOrAfterThePaymentIsToldAndTheVisitGoesOn) {
  const std::string waiting =
      "2\r\nAlice\r\n1\r\n2\r\n`3Glitch carefully hands you a red rose, left for you by "
      "Alice`3.\r\n";
  host.Write(host.moduleDir + "FLIRT.1", waiting);
  LockHolder talk(host.moduleDir + "FLIRT.1.LCK");
  LockHolder mailBox(host.dataDir + "MAIL.2.LCK");
  ASSERT_TRUE(talk.held() && mailBox.held());
  Start();
  Answer({{"PresS AnY KeY", "k"}, {"SE\x1b[1;36;40m*", "E"}, {kCounterKeys, "T"}});
  ASSERT_TRUE(Sees("stock room is jammed shut. Try again later.", 20))
      << line.text << child.errors();
  EXPECT_EQ(line.Count("red rose"), 0);
  Answer({{"PresS AnY KeY", "k"}}, 2);
  Buy(2);
  ASSERT_TRUE(Sees("happy to sell you the item", 20)) << line.text << child.errors();
  Answer({{"PresS AnY KeY", "k"}}, 3);
  Answer({{kCounterKeys, "R"}}, 3);
  Answer({{"SE\x1b[1;36;40m*", "*"}}, 2);
  EXPECT_TRUE(EndedWell(Ended(10))) << child.errors();
  for (int i = 0; i < 100; ++i) child.PumpErrors();

  EXPECT_EQ(Money(), "700");
  EXPECT_EQ(host.Read(host.moduleDir + "FLIRT.1"), waiting);
  EXPECT_TRUE(host.Exists(Flirt()));
  EXPECT_TRUE(host.Exists(host.moduleDir + "SALE.1"));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_EQ(child.errors().find("Error Encountered"), std::string::npos) << child.errors();
  EXPECT_NE(child.errors().find("the hint of this sale waits for its lock"), std::string::npos)
      << child.errors();
}

}  // namespace
}  // namespace wmbls
