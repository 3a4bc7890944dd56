/*
 * Raises real signals in the test process and reads back the stop flags, which are process-wide,
 * so the fixture clears them around each test.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace wmbls {
namespace {

class StopSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallStopSignals();
    ClearStopRequest();
  }
  void TearDown() override {
    ClearStopRequest();
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
  }
};

TEST_F(StopSignals, SigtermSetsTheStopRequest) {
  EXPECT_FALSE(StopRequested());
  // raise() returns only after the handler has run, so the flag can be checked at once.
  raise(SIGTERM);
  EXPECT_TRUE(StopRequested());
}

TEST_F(StopSignals, SighupSetsTheStopRequest) {
  raise(SIGHUP);
  EXPECT_TRUE(StopRequested());
}

TEST_F(StopSignals, SigintSetsTheStopRequest) {
  raise(SIGINT);
  EXPECT_TRUE(StopRequested());
}

// The first signal tells how the visit was ended: a hang-up, or a stop.
TEST_F(StopSignals, TheFirstSignalTellsAHangUpFromAStop) {
  EXPECT_FALSE(HungUpBySignal());
  raise(SIGHUP);
  raise(SIGTERM);
  EXPECT_TRUE(HungUpBySignal());
  // Without this, SIGHUP would stay recorded as the first signal.
  ClearStopRequest();
  raise(SIGTERM);
  raise(SIGHUP);
  EXPECT_FALSE(HungUpBySignal());
  ClearStopRequest();
  raise(SIGINT);
  EXPECT_FALSE(HungUpBySignal());
  EXPECT_TRUE(StopRequested());
}

TEST_F(StopSignals, SigpipeIsIgnored) {
  // Under the default action this would end the test process before the check below.
  raise(SIGPIPE);
  EXPECT_FALSE(StopRequested());
}

}  // namespace
}  // namespace wmbls
