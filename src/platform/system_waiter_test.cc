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

namespace wmbls {
namespace {

class CountingConsole : public Console {
 public:
  std::string ReadKey() override { return {}; }
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

struct Line {
  Line() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    std::string path = ptsname(master);
    kit = MakeTtySerialKit([path](int) { return path; });
    int irq = 0;
    kit->OpenPort(1, irq, 8, 0, 1, 0, 0, 1);
  }
  ~Line() {
    if (master >= 0) close(master);
  }
  int master;
  std::unique_ptr<SerialKit> kit;
};

TEST(SystemWaiter, SleepsUntilTheDeadlineAndRefreshesFirst) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
  EXPECT_EQ(console.refreshes, 1);
}

TEST(SystemWaiter, WakesWhenACallerByteArrives) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
  ASSERT_EQ(write(line.master, "x", 1), 1);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  EXPECT_EQ(line.kit->ReadChar(), 'x');
}

TEST(SystemWaiter, DoesNotSleepOnBytesAlreadyInTheKitsBuffer) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
  ASSERT_EQ(write(line.master, "ab", 2), 2);
  waiter->WaitUntil(clock->Monotonic() + 5);
  ASSERT_EQ(line.kit->ReadChar(), 'a');  // "b" now waits in the kit, not the kernel
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  EXPECT_EQ(line.kit->ReadChar(), 'b');
}

TEST(SystemWaiter, WithoutWakeOnInputSleepsWhateverArrives) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
  ASSERT_EQ(write(line.master, "x", 1), 1);
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2, false);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
}

// The hang-up can be found by the read of a key, just before the wait; the
// line's descriptor is then out of the wait, which must not sleep on.
TEST(SystemWaiter, AHangUpFoundBeforeTheWaitEndsIt) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
  close(line.master);
  line.master = -1;
  EXPECT_FALSE(line.kit->CharWaiting());
  ASSERT_TRUE(line.kit->CarrierLost());
  double start = clock->Monotonic();
  waiter->WaitUntil(start + 5);
  EXPECT_LT(clock->Monotonic() - start, 1.0);
  // Pauses that do not wait for input still last.
  start = clock->Monotonic();
  waiter->WaitUntil(start + 0.2, false);
  EXPECT_GE(clock->Monotonic() - start, 0.19);
}

TEST(SystemWaiter, AStopRequestEndsTheWait) {
  auto clock = MakeSystemClock();
  CountingConsole console;
  Line line;
  auto waiter = MakeSystemWaiter(*clock, console, *line.kit);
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
