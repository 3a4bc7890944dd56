/*
 * Raises real signals in the test process and checks the stop flag, which the tests share.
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
    // Signal actions outlast a test, so the defaults go back for whatever runs next.
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
  }
};

TEST_F(StopSignals, SigtermSetsTheStopRequest) {
  EXPECT_FALSE(StopRequested());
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

TEST_F(StopSignals, SigpipeIsIgnored) {
  // With the default action this would end the test program.
  raise(SIGPIPE);
  EXPECT_FALSE(StopRequested());
}

}  // namespace
}  // namespace wmbls
