/*
 * Runs the real WatchNode and NodeLink against a visit played by the test over a socket pair, with
 * a fake clock and a scripted terminal. Everything happens in one thread: the node's bytes are put
 * into the socket beforehand or by a hook that runs inside a numbered keyboard read, which fixes
 * the round in which they arrive. A test that watches first sends a greeting and calls Greet, then
 * Watch, and compares the closing sentence, the drawn bytes and the keys the node received. The
 * last tests stop at the greeting or at a single awaited message.
 */
#include "monitor/attach.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codec/key_decoder.h"
#include "codec/screen_render.h"
#include "monitor/node_link.h"
#include "platform/waiter.h"
#include "testing/platform/fake_platform.h"
#include "watch/monitor_protocol.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

// A waiter that never sleeps: it moves the fake clock on to each finite
// deadline and notes the deadlines it was given.
class StepWaiter : public Waiter {
 public:
  explicit StepWaiter(FakeClock& clock) : clock_(clock) {}
  void WaitUntil(double deadline, bool /*wakeOnInput*/) override {
    deadlines.push_back(deadline);
    // An infinite deadline returns at once with the clock unmoved, as if input had woken the
    // waiter. A finite one is reached exactly, so timeouts can be compared to the number.
    if (std::isfinite(deadline) && deadline > clock_.Monotonic())
      clock_.Advance(deadline - clock_.Monotonic());
  }
  void WaitUntilWritable(double deadline) override { WaitUntil(deadline, false); }
  std::vector<double> deadlines;

 private:
  FakeClock& clock_;
};

// The sysop's terminal: each read takes the next of `typed` (nothing once
// they are used up), after running the hook of that read, if any.
class ScriptedTerminal : public WatchTerminal {
 public:
  // Reads count from 1, and the hook runs before `typed` is looked at, so it can supply the input
  // of its own read. An empty string in `typed` is a read in which nothing was typed; `closed`
  // shows only once `typed` is used up.
  bool Read(std::string& bytes) override {
    ++reads;
    if (reads > 1000) stop = true;  // a watch that never ends fails, not hangs
    if (hooks.count(reads) != 0) hooks[reads]();
    if (typed.empty()) return !closed;
    bytes += typed.front();
    typed.pop_front();
    return true;
  }
  void Write(const std::string& bytes) override { shown += bytes; }
  // Clears the flag, so one resize is reported once, as WatchTerminal requires.
  bool TakeResize() override {
    bool was = resized;
    resized = false;
    return was;
  }
  bool StopRequested() override { return stop; }

  std::deque<std::string> typed;
  std::map<int, std::function<void()>> hooks;  // by the number of the read
  std::string shown;
  int reads = 0;
  bool closed = false;
  bool resized = false;
  bool stop = false;
};

ScreenImage Blank() { return ScreenImage::Of(ScreenBuffer()); }

// The cursor goes to the start of the next row, so `row` must leave one below it.
ScreenImage Showing(const std::string& text, int row) {
  ScreenBuffer screen;
  screen.WriteAt(row, 1, text, 14, 1);
  screen.SetCursor(row + 1, 1);
  return ScreenImage::Of(screen);
}

// A node's visit at one end of a socket pair, the monitor's link at the
// other.
class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    node_ = fds[0];
    monitorEnd_ = fds[1];
  }
  // Tests that close the node's end themselves set node_ to -1, so the same descriptor number is
  // not closed a second time here.
  void TearDown() override { CloseDescriptor(node_); }

  // The socket buffers the bytes, so a test can send before the monitor's side reads anything.
  void NodeSends(const std::string& bytes) const { ASSERT_TRUE(SendAll(node_, bytes)); }
  // What the monitor has sent the node so far.
  std::string NodeReceived() const {
    // Must succeed with nothing to receive too, since some tests expect empty text.
    std::string bytes;
    EXPECT_TRUE(ReceiveSome(node_, bytes));
    return bytes;
  }
  // The node's greeting has to be sent before this, or the link waits until its timeout and the
  // test fails.
  void Greet() {
    std::string detail;
    ASSERT_EQ(link_.Greet(monitorEnd_, 3000, detail), NodeLink::Outcome::kConnected) << detail;
  }
  std::string Watch() { return WatchNode(link_, 3, terminal_, clock_, waiter_); }

  // The order of these members matters: the waiter refers to the clock, and the link to both.
  FakeClock clock_;
  StepWaiter waiter_{clock_};
  NodeLink link_{clock_, waiter_};
  ScriptedTerminal terminal_;
  int node_ = -1;
  int monitorEnd_ = -1;
};

TEST_F(WatchTest, ShowsTheNodesScreenAndSendsTheSysopsKeysUntilCtrlRightBracket) {
  ScreenImage image = Showing("Hello from node 3", 1);
  NodeSends(EncodeGreeting() + EncodeScreen(image));
  Greet();
  // One entry is taken per round: the third read ends the watch, which leaves "B" unread.
  terminal_.typed = {"A", "\x1b[B", "\x1d", "B"};
  EXPECT_EQ(Watch(), "detached from node 3; the visit goes on.");
  EXPECT_EQ(terminal_.shown, RenderScreen(nullptr, image));
  EXPECT_NE(terminal_.shown.find("Hello from node 3"), std::string::npos);
  // The keys as PC keys: a character, Down as its scan code; nothing after
  // the detach key.
  EXPECT_EQ(NodeReceived(), "A" + ScanKey(80));
  ASSERT_EQ(terminal_.typed.size(), 1U);
}

TEST_F(WatchTest, DrawsOnlyWhatChangedAndEndsWithTheVisitsByeAndItsReason) {
  ScreenImage first = Showing("The counter", 2);
  ScreenImage second = first;
  second.At(5, 10).ch = 'X';
  second.cursorRow = 5;
  second.cursorColumn = 11;
  NodeSends(EncodeGreeting() + EncodeScreen(first));
  Greet();
  // Round 1 takes the first screen, and its read sends the changes. Round 2 draws the first screen
  // and takes the changes, and its read sends the bye. Round 3 draws the changes and ends; the
  // final drawing then finds nothing new, so the output is exactly the two renderings.
  terminal_.hooks[1] = [&] { NodeSends(EncodeChanges(first, second)); };
  terminal_.hooks[2] = [&] { NodeSends(EncodeBye("the caller hung up")); };
  EXPECT_EQ(Watch(), "the visit on node 3 has ended (the caller hung up).");
  std::string changes = RenderScreen(&first, second);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(terminal_.shown, RenderScreen(nullptr, first) + changes);
  EXPECT_EQ(NodeReceived(), "");
}

// This bye carries the same words as the closing sentence, so WatchNode leaves out the brackets
// instead of saying it twice.
TEST_F(WatchTest, AnEndedVisitIsToldWithoutAReasonOfItsOwn) {
  NodeSends(EncodeGreeting() + EncodeScreen(Blank()) + EncodeBye("the visit has ended"));
  Greet();
  EXPECT_EQ(Watch(), "the visit on node 3 has ended.");
  EXPECT_EQ(terminal_.shown, RenderScreen(nullptr, Blank()));
}

TEST_F(WatchTest, ALinkClosedByTheVisitEndsTheWatchWithItsLastScreenDrawn) {
  ScreenImage image = Showing("Goodbye", 1);
  NodeSends(EncodeGreeting() + EncodeScreen(image));
  Greet();
  // No bye is sent, so the reason stays empty and the sentence has no brackets.
  terminal_.hooks[1] = [&] {
    CloseDescriptor(node_);
    node_ = -1;
  };
  EXPECT_EQ(Watch(), "the visit on node 3 has ended.");
  EXPECT_EQ(terminal_.shown, RenderScreen(nullptr, image));
}

TEST_F(WatchTest, ALoneEscapeIsSentAsTheEscapeKeyOnceThePauseHasPassed) {
  NodeSends(EncodeGreeting() + EncodeScreen(Blank()));
  Greet();
  double start = clock_.Monotonic();
  // Read 1 brings the Escape and sets the pause. The next wait moves the clock 0.05 s on, and the
  // empty read 2 lets the decoder give up the lone Escape. Read 3 detaches.
  terminal_.typed = {"\x1b", "", "\x1d"};
  EXPECT_EQ(Watch(), "detached from node 3; the visit goes on.");
  EXPECT_EQ(NodeReceived(), "\x1b");
  // No limit while nothing is pending; then the pause after the Escape.
  ASSERT_GE(waiter_.deadlines.size(), 2U);
  EXPECT_TRUE(std::isinf(waiter_.deadlines[0]));
  EXPECT_DOUBLE_EQ(waiter_.deadlines[1], start + 0.05);
}

TEST_F(WatchTest, AResizeRedrawsTheWholeScreen) {
  ScreenImage image = Showing("Again", 3);
  NodeSends(EncodeGreeting() + EncodeScreen(image));
  Greet();
  // Two idle rounds come first: the screen is drawn in the second, and the hook of read 2 then
  // reports a resize. Round 3 resets the colours, clears and draws the whole image again although
  // it has not changed, and the hook of read 3 supplies the detach key.
  terminal_.typed = {"", ""};
  terminal_.hooks[2] = [&] { terminal_.resized = true; };
  terminal_.hooks[3] = [&] { terminal_.typed.push_back("\x1d"); };
  EXPECT_EQ(Watch(), "detached from node 3; the visit goes on.");
  std::string whole = RenderScreen(nullptr, image);
  EXPECT_EQ(terminal_.shown, whole + "\x1b[0m\x1b[2J" + whole);
}

TEST_F(WatchTest, AStoppedMonitorLeavesTheVisitAloneAndSendsNothing) {
  NodeSends(EncodeGreeting() + EncodeScreen(Blank()));
  Greet();
  terminal_.typed = {"x"};
  // The stop is looked at before the first drawing and the first read, so the waiting "x" is never
  // taken.
  terminal_.stop = true;
  EXPECT_EQ(Watch(), "stopped; the visit on node 3 goes on.");
  EXPECT_EQ(terminal_.shown, "");
  EXPECT_EQ(NodeReceived(), "");
}

TEST_F(WatchTest, AClosedKeyboardIsNotReadAgainAndTheWatchGoesOn) {
  NodeSends(EncodeGreeting() + EncodeScreen(Blank()));
  Greet();
  terminal_.closed = true;
  // The read that reports the closed keyboard also sends the bye, so the next round ends on the
  // visit's message and not on the keyboard.
  terminal_.hooks[1] = [&] { NodeSends(EncodeBye("the visit has ended")); };
  EXPECT_EQ(Watch(), "the visit on node 3 has ended.");
  EXPECT_EQ(terminal_.reads, 1);
}

TEST_F(WatchTest, AVisitOfAnotherVersionIsRefusedWithBothVersions) {
  NodeSends(EncodeGreeting(kMonitorProtocolVersion + 1));
  std::string detail;
  EXPECT_EQ(link_.Greet(monitorEnd_, 3000, detail), NodeLink::Outcome::kOtherVersion);
  EXPECT_EQ(detail, "the visit speaks version " + std::to_string(kMonitorProtocolVersion + 1) +
                        " of the monitor's protocol, this monitor version " +
                        std::to_string(kMonitorProtocolVersion));
}

TEST_F(WatchTest, AVisitThatNeverGreetsIsGivenUpAtTheTimeout) {
  // Nothing is sent, so only the deadline can end the wait. StepWaiter jumps to it, and the three
  // seconds cost no real time.
  double start = clock_.Monotonic();
  std::string detail;
  EXPECT_EQ(link_.Greet(monitorEnd_, 3000, detail), NodeLink::Outcome::kNoAnswer);
  EXPECT_EQ(detail, "the visit did not answer");
  EXPECT_DOUBLE_EQ(clock_.Monotonic(), start + 3.0);
}

// A link closed before the greeting counts as a refusal, told apart from a visit that stays
// silent, which gives kNoAnswer.
TEST_F(WatchTest, AVisitThatHangsUpBeforeGreetingRefusedTheMonitor) {
  CloseDescriptor(node_);
  node_ = -1;
  std::string detail;
  EXPECT_EQ(link_.Greet(monitorEnd_, 3000, detail), NodeLink::Outcome::kDenied);
  EXPECT_EQ(detail, "the visit closed the connection");
}

TEST_F(WatchTest, AProbeTakesTheVisitsStatusPassingOverTheScreen) {
  VisitStatus status;
  status.node = 3;
  status.bbsUserName = "Alice";
  status.place = "counter";
  status.hostDirectory = "/srv/bbs";
  NodeSends(EncodeGreeting() + EncodeScreen(Blank()) + EncodeStatus(status));
  Greet();
  // The screen lies ahead of the status in the stream, so WaitFor has to pass over it to find the
  // type asked for.
  std::optional<MonitorMessage> message = link_.WaitFor(MonitorMessageType::kStatus, 3000);
  ASSERT_TRUE(message);
  std::optional<VisitStatus> decoded = DecodeStatus(message->payload);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(*decoded == status);
}

}  // namespace
}  // namespace wmbls
