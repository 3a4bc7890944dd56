/*
 * Checks the descriptor waiter against the system clock and a real pipe: it must sleep to the
 * deadline when nothing happens and return early on bytes or a hang-up. An early return is told by
 * a wide margin (10 s against 30 s or no limit), so a slow machine does not fail it.
 */
#include "monitor/link_waiter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace wmbls {
namespace {

class LinkWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  std::unique_ptr<Waiter> WaiterOn(const std::vector<int>& fds) {
    // The list is copied into the lambda, because the waiter calls it at later waits, when the
    // argument may be gone.
    return MakeDescriptorWaiter(*clock_, [fds] { return fds; });
  }

  std::unique_ptr<Clock> clock_ = MakeSystemClock();
  int fds_[2] = {-1, -1};
};

TEST_F(LinkWaiterTest, SleepsUntilTheDeadlineWhenNothingArrives) {
  std::unique_ptr<Waiter> waiter = WaiterOn({-1, fds_[0]});
  double start = clock_->Monotonic();
  waiter->WaitUntil(start + 0.05);
  EXPECT_GE(clock_->Monotonic(), start + 0.05);
}

TEST_F(LinkWaiterTest, WakesAsSoonAsAWatchedDescriptorHasBytes) {
  std::unique_ptr<Waiter> waiter = WaiterOn({-1, fds_[0]});
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  double start = clock_->Monotonic();
  waiter->WaitUntil(start + 30);
  EXPECT_LT(clock_->Monotonic(), start + 10);
}

TEST_F(LinkWaiterTest, WakesOnAHangUpWithoutALimit) {
  std::unique_ptr<Waiter> waiter = WaiterOn({fds_[0]});
  close(fds_[1]);
  // Marked as closed, so that TearDown does not close the same number again.
  fds_[1] = -1;
  double start = clock_->Monotonic();
  waiter->WaitUntil(std::numeric_limits<double>::infinity());
  EXPECT_LT(clock_->Monotonic(), start + 10);
}

TEST_F(LinkWaiterTest, WithoutWakingOnInputSleepsToTheDeadlineWhateverArrives) {
  std::unique_ptr<Waiter> waiter = WaiterOn({fds_[0]});
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  double start = clock_->Monotonic();
  waiter->WaitUntil(start + 0.05, false);
  EXPECT_GE(clock_->Monotonic(), start + 0.05);
}

}  // namespace
}  // namespace wmbls
