// A caller who sends faster than the module reads (a paste without end):
// the module holds a bounded amount of it and drops the rest, each look at
// the line reads a bounded amount, and between them the timer runs and a
// stop signal is honoured; what the module holds is taken in time linear in
// its length.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "testing/platform/fake_platform.h"
#include "testing/platform/memory_disk.h"
#include "testing/session/line_rig.h"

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

  PortFound OpenPort(const LineSettings& settings) override {
    open_ = true;
    return {settings.irq};
  }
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
    line.OpenPort(LineSettings{.port = 1, .useFossil = 1});
    visit.line.remote = true;
    RunTimerWithStatusLine(visit, minutes);
    startedAt = world.clock.Monotonic();
  }
  int SecondsLeft() const { return visit.timer.minutesLeft * 60 + visit.timer.secondsLeft; }
  double Elapsed() { return world.clock.Monotonic() - startedAt; }

  FakeWorld world;
  MemoryDisk disk{"/"};
  FixedRandom random{{0.0}};
  PastingLine line;
  Platform platform;
  Session visit;
  double startedAt = 0;
};

size_t Held(const Session& visit) { return visit.line.keys.bytes.size() - visit.line.keys.start; }

// One millisecond per byte: a thousand keys a second, for a minute. The
// module cannot keep up: it drops what it has no room for, and the time
// that passed is charged all the same.
TEST(PasteWithoutEnd, TheTimeLeftIsChargedWhileItLasts) {
  Pasting p("the same words again and again ", true);
  p.line.secondsPerByte = 0.001;
  p.line.carrierFor = 60000;
  EXPECT_THROW(InputLine(p.visit.line, 15), CarrierLost);
  EXPECT_NEAR(p.Elapsed(), 60, 0.01);
  EXPECT_NEAR(25 * 60 - p.SecondsLeft(), 60, 1);
  EXPECT_GT(p.visit.line.keys.dropped, 0u);
  EXPECT_LE(Held(p.visit), kMostCallerBytesHeld);
}

TEST(PasteWithoutEnd, TheTimeRunningOutEndsTheVisit) {
  Pasting p("abc", true, 2);
  p.line.secondsPerByte = 0.001;
  p.line.carrierFor = 300000;
  EXPECT_THROW(InputLine(p.visit.line, 15), TimeUp);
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
  EXPECT_THROW(InputLine(p.visit.line, 15), CarrierLost);
  ClearStopRequest();
  ASSERT_GT(stoppedAt, 0u);
  EXPECT_LE(p.line.read - stoppedAt, kMostCallerBytesHeld);
  EXPECT_GT(p.visit.line.keys.dropped, 0u);
}

// A paste waiting whole, and the module looking until the line has given
// it all without taking a key: it holds what fits, in order, and drops and
// counts the rest.
TEST(PasteWithoutEnd, TheModuleHoldsTheBoundAndDropsTheRest) {
  const size_t sizes[] = {1,
                          kMostCallerBytesPerLook + 1,
                          kMostCallerBytesHeld - 1,
                          kMostCallerBytesHeld,
                          kMostCallerBytesHeld + 1,
                          3 * kMostCallerBytesHeld + 100};
  for (size_t size : sizes) {
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    Pasting p(text, false);
    size_t looks = 0;
    while (p.line.CharWaiting()) {
      ASSERT_TRUE(CallerKeyWaiting(p.visit.line));
      ++looks;
    }
    size_t held = std::min(size, kMostCallerBytesHeld);
    EXPECT_EQ(Held(p.visit), held) << size;
    EXPECT_EQ(p.visit.line.keys.dropped, size - held) << size;
    // Each look read one look's worth at most.
    EXPECT_EQ(looks, (size + kMostCallerBytesPerLook - 1) / kMostCallerBytesPerLook) << size;
    std::string taken;
    while (CallerKeyWaiting(p.visit.line)) taken += TakeCallerKey(p.visit.line);
    EXPECT_EQ(taken, text.substr(0, held)) << size;
  }
}

// Keys that come one at a time, however many, are never dropped.
TEST(PasteWithoutEnd, KeysTypedOneByOneAreNeverDropped) {
  RemoteLine l;
  std::string text;
  for (size_t i = 0; i < 3 * kMostCallerBytesHeld; ++i) text += static_cast<char>('a' + i % 26);
  l.world.CallerTypes(text);
  std::string taken;
  for (size_t i = 0; i < text.size(); ++i) taken += WaitKey(l.visit.line);
  EXPECT_EQ(taken, text);
  EXPECT_EQ(l.visit.line.keys.dropped, 0u);
  EXPECT_EQ(DroppedInputReport(l.visit.line), "");
}

// "Barn", Enter and a megabyte more, all waiting: the line gives "Barn",
// and the module holds no more than its bound of the rest.
TEST(PasteWithoutEnd, TheModuleHoldsNoMoreThanItsBound) {
  const std::string text = "Barn\r" + std::string(1 << 20, 'z');
  Pasting p(text, false);
  EXPECT_EQ(InputLine(p.visit.line, 15), "Barn");
  // One look that finds the keys, one before each of the five, one after.
  EXPECT_LE(p.line.read, 7 * kMostCallerBytesPerLook);
  EXPECT_LE(Held(p.visit), kMostCallerBytesHeld);
  EXPECT_LE(p.visit.line.keys.bytes.size(), 2 * kMostCallerBytesHeld);
  // What it holds is there for the next reader, in order.
  EXPECT_TRUE(CallerKeyWaiting(p.visit.line));
  EXPECT_EQ(TakeCallerKey(p.visit.line), "z");
}

// Two megabytes after the Enter: every byte of them taken or dropped in
// well under a second of work (a quadratic take needs minutes); the first
// the module held are taken in order.
TEST(PasteWithoutEnd, WhatFollowsAnEnterIsTakenInLinearTime) {
  const size_t rest = 2 << 20;
  std::string text = "Barn\r";
  for (size_t i = 0; i < rest; ++i) text += static_cast<char>('a' + i % 26);
  Pasting p(text, false);
  EXPECT_EQ(InputLine(p.visit.line, 15), "Barn");
  auto start = std::chrono::steady_clock::now();
  std::string taken;
  while (CallerKeyWaiting(p.visit.line)) taken += TakeCallerKey(p.visit.line);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(p.line.read, text.size());
  EXPECT_EQ(taken.size() + p.visit.line.keys.dropped, rest);
  ASSERT_GE(taken.size(), kMostCallerBytesHeld);
  EXPECT_EQ(taken.substr(0, kMostCallerBytesHeld), text.substr(5, kMostCallerBytesHeld));
  EXPECT_LT(seconds, 10.0);
}

// A press-any-key prompt with a paste waiting: one key, and no more than
// two looks' worth read; the rest is held for the next reader.
TEST(PasteWithoutEnd, APromptTakesOneKeyOfIt) {
  Pasting p("abc", true);
  PressAnyKey(p.visit.line);
  EXPECT_LE(p.line.read, 2 * kMostCallerBytesPerLook);
  EXPECT_EQ(Held(p.visit), p.line.read - 1);
  EXPECT_EQ(TakeCallerKey(p.visit.line), "b");
}

// A flush on a paste without end returns: what is held goes, and what the
// line gives after it is the next key.
TEST(PasteWithoutEnd, AFlushOfAnEndlessPasteIsBounded) {
  Pasting p("abc", true);
  while (Held(p.visit) < kMostCallerBytesHeld) CallerKeyWaiting(p.visit.line);
  size_t read = p.line.read;
  FlushCallerKeys(p.visit.line);
  EXPECT_EQ(Held(p.visit), 0u);
  EXPECT_EQ(p.line.read, read);
  EXPECT_EQ(TakeCallerKey(p.visit.line), std::string(1, "abc"[read % 3]));
}

// The sysop's line names the bytes dropped.
TEST(PasteWithoutEnd, TheReportCountsTheBytesDropped) {
  Pasting p("abc", false);
  EXPECT_EQ(DroppedInputReport(p.visit.line), "");
  p.visit.line.keys.dropped = 1;
  EXPECT_EQ(DroppedInputReport(p.visit.line),
            " SYSOP: The caller sent more than the module holds; 1 byte was dropped.");
  p.visit.line.keys.dropped = 123456;
  EXPECT_EQ(DroppedInputReport(p.visit.line),
            " SYSOP: The caller sent more than the module holds; 123456 bytes were dropped.");
}

}  // namespace
}  // namespace wmbls
