#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial_device.h"
#include "platform/signals.h"
#include "platform/waiter.h"
#include "testing/platform/pty_pair.h"

namespace wmbls {
namespace {

class CountingConsole : public Console {
 public:
  std::string ReadKey() override { return {}; }
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

// A waiter on the real clock, over a line whose caller's end the test holds.
class SystemWaiter : public ::testing::Test {
 protected:
  SystemWaiter() {
    std::string path = pty.slavePath();
    kit = MakeTtySerialKit([path](int) { return path; });
    kit->OpenPort(LineSettings{.port = 1, .useFossil = 1});
    waiter = MakeSystemWaiter(*clock, console, *kit);
  }

  std::unique_ptr<Clock> clock = MakeSystemClock();
  CountingConsole console;
  PtyPair pty;
  std::unique_ptr<SerialKit> kit;
  std::unique_ptr<Waiter> waiter;
};

TEST_F(SystemWaiter, SleepsUntilTheDeadlineAndRefreshesFirst) {
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
  EXPECT_EQ(console.refreshes, 1);
}

TEST_F(SystemWaiter, WakesWhenACallerByteArrives) {
  ASSERT_EQ(write(pty.master(), "x", 1), 1);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  EXPECT_EQ(kit->ReadChar(), 'x');
}

TEST_F(SystemWaiter, DoesNotSleepOnBytesAlreadyInTheKitsBuffer) {
  ASSERT_EQ(write(pty.master(), "ab", 2), 2);
  waiter->WaitUntil(clock->Monotonic() + 5);
  ASSERT_EQ(kit->ReadChar(), 'a');  // "b" now waits in the kit, not the kernel
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  EXPECT_EQ(kit->ReadChar(), 'b');
}

TEST_F(SystemWaiter, WithoutWakeOnInputSleepsWhateverArrives) {
  ASSERT_EQ(write(pty.master(), "x", 1), 1);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2, false);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
}

// The hang-up can be found by the read of a key, just before the wait; the
// line's descriptor is then out of the wait, which must not sleep on.
TEST_F(SystemWaiter, AHangUpFoundBeforeTheWaitEndsIt) {
  pty.CloseMaster();
  EXPECT_FALSE(kit->CharWaiting());
  ASSERT_TRUE(kit->CarrierLost());
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  // Pauses that do not wait for input still last.
  start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2, false);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
}

TEST_F(SystemWaiter, AStopRequestEndsTheWait) {
  InstallStopSignals();
  raise(SIGTERM);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  ClearStopRequest();
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) std::signal(signal, SIG_DFL);
}

}  // namespace
}  // namespace wmbls
