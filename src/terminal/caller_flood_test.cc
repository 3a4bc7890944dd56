// A caller who sends faster than the module reads (a paste without end):
// the module reads a bounded amount ahead, and between bounded stretches
// the timer runs and a stop signal is honoured; what follows an Enter is
// taken in time linear in its length.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "platform/signals.h"
#include "session/session.h"
#include "terminal/caller_keys.h"
#include "terminal/input.h"
#include "terminal/prompts.h"
#include "terminal/terminal_test_support.h"
#include "testing/fake_platform.h"
#include "testing/memory_disk.h"

namespace wmbls {
namespace {

// A caller's line that has `text` waiting, or that repeats it without end.
// Each byte read costs `secondsPerByte` of the fake clock, as if the
// module were slower than the line; after `carrierFor` bytes the carrier
// drops, so that a module that never looks up ends too.
class PastingLine : public SerialKit {
 public:
  PastingLine(FakeClock& clock, std::string text, bool endless)
      : clock_(clock), text_(std::move(text)), endless_(endless) {}

  void OpenPort(int, int&, int, int, int, int32_t, int, int) override { open_ = true; }
  void ClosePort() override { open_ = false; }
  void SendString(std::string_view) override {}
  bool CharWaiting() override {
    return open_ && read < carrierFor && (endless_ || read < text_.size());
  }
  uint8_t ReadChar() override {
    if (!CharWaiting()) return 0;
    uint8_t byte = static_cast<uint8_t>(text_[read % text_.size()]);
    ++read;
    clock_.Advance(secondsPerByte);
    if (onRead) onRead();
    return byte;
  }
  bool CarrierLost() override { return open_ && read >= carrierFor; }
  void FlushInput() override {}
  void SetCarrierWatch(int) override {}

  size_t read = 0;
  double secondsPerByte = 0;
  size_t carrierFor = SIZE_MAX;
  std::function<void()> onRead;

 private:
  FakeClock& clock_;
  std::string text_;
  bool endless_;
  bool open_ = false;
};

// A remote caller's visit on the pasting line, the timer running with
// `minutes` left.
class Pasting {
 public:
  Pasting(const std::string& text, bool endless, int minutes = 25)
      : line(world.clock, text, endless),
        platform{world.clock, disk, world.console, line, world},
        visit(platform, random) {
    int irq = 0;
    line.OpenPort(1, irq, 8, 0, 1, 0, 0, 1);
    visit.remoteCaller = 1;
    RunTimerWithStatusLine(visit, minutes);
    startedAt = world.clock.Monotonic();
  }
  int SecondsLeft() const { return visit.minutesLeft * 60 + visit.secondsLeft; }
  double Elapsed() { return world.clock.Monotonic() - startedAt; }

  FakeWorld world;
  MemoryDisk disk{"/"};
  FixedRandom random{{0.0}};
  PastingLine line;
  Platform platform;
  Session visit;
  double startedAt = 0;
};

// One millisecond per byte: a thousand keys a second, for a minute.
TEST(PasteWithoutEnd, TheTimeLeftIsChargedWhileItLasts) {
  Pasting p("the same words again and again ", true);
  p.line.secondsPerByte = 0.001;
  p.line.carrierFor = 60000;
  EXPECT_THROW(InputLine(p.visit, 15), CarrierLost);
  EXPECT_NEAR(p.Elapsed(), 60, 0.01);
  EXPECT_NEAR(25 * 60 - p.SecondsLeft(), 60, 1);
}

TEST(PasteWithoutEnd, TheTimeRunningOutEndsTheVisit) {
  Pasting p("abc", true, 2);
  p.line.secondsPerByte = 0.001;
  p.line.carrierFor = 300000;
  EXPECT_THROW(InputLine(p.visit, 15), TimeUp);
  // 2:00 becomes 0:59 on the 61st tick.
  EXPECT_NEAR(p.Elapsed(), 61, 1);
}

TEST(PasteWithoutEnd, AStopSignalEndsTheVisitWithinOneBufferOfKeys) {
  Pasting p("abc", true);
  p.line.carrierFor = 1000000;
  InstallStopSignals();
  size_t stoppedAt = 0;
  p.line.onRead = [&] {
    if (p.line.read == 10000) {
      std::raise(SIGTERM);
      stoppedAt = p.line.read;
    }
  };
  EXPECT_THROW(InputLine(p.visit, 15), CarrierLost);
  ClearStopRequest();
  ASSERT_GT(stoppedAt, 0u);
  EXPECT_LE(p.line.read - stoppedAt, kMostCallerBytesHeld);
}

// "Barn", Enter and a megabyte more, all waiting: the line gives "Barn",
// and the module has read no more than a buffer ahead of it.
TEST(PasteWithoutEnd, TheModuleReadsNoMoreThanABufferAhead) {
  const std::string text = "Barn\r" + std::string(1 << 20, 'z');
  Pasting p(text, false);
  EXPECT_EQ(InputLine(p.visit, 15), "Barn");
  EXPECT_LE(p.line.read, 5 + kMostCallerBytesHeld);
  EXPECT_LE(p.visit.callerKeysHeld.size(), 2 * kMostCallerBytesHeld);
  // The rest is still there for the next reader, in order.
  EXPECT_TRUE(CallerKeyWaiting(p.visit));
  EXPECT_EQ(TakeCallerKey(p.visit), "z");
}

// Two megabytes after the Enter: every key of them taken in well under a
// second of work (a quadratic take needs minutes).
TEST(PasteWithoutEnd, WhatFollowsAnEnterIsTakenInLinearTime) {
  const size_t rest = 2 << 20;
  std::string text = "Barn\r";
  for (size_t i = 0; i < rest; ++i) text += static_cast<char>('a' + i % 26);
  Pasting p(text, false);
  EXPECT_EQ(InputLine(p.visit, 15), "Barn");
  auto start = std::chrono::steady_clock::now();
  size_t taken = 0;
  bool inOrder = true;
  while (CallerKeyWaiting(p.visit)) {
    std::string key = TakeCallerKey(p.visit);
    inOrder = inOrder && key == std::string(1, static_cast<char>('a' + taken % 26));
    ++taken;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(taken, rest);
  EXPECT_TRUE(inOrder);
  EXPECT_LT(seconds, 10.0);
}

// A press-any-key prompt with a paste waiting: one key, the rest stays.
TEST(PasteWithoutEnd, APromptTakesOneKeyOfIt) {
  Pasting p("abc", true);
  PressAnyKey(p.visit);
  EXPECT_EQ(p.line.read, 1u);
}

}  // namespace
}  // namespace wmbls
