// Whole visits typed key by key on the fake platform, from the title
// screen on: what the caller sees across the places of the shop.
#include "program/run_visit.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/host/host_fixture.h"
#include "testing/host/shop_fixture.h"

namespace wmbls {
namespace {

const std::string kNotAFeature =
    "`9That doesn't appear to be a feature, documented or otherwise, of this IGM.";
const std::string kShoppingFor = "Who are you shopping for?";

// Down arrow at the counter: one not-a-feature line, no gift bought.
TEST(CursorKeyAt, TheCountersPromptIsNoCommand) {
  HostFixture host;
  VisitRun run(host);
  KeyLog keys(run);
  keys.Type({"x", "E", "\x1b[B", "R", "*"});
  run.Run();
  std::string after = keys.After(2);
  EXPECT_EQ(after.rfind("\r\n\r\n" + Ansi(kNotAFeature) + "\r\n", 0), 0u) << after;
  size_t first = run.Sent().find(Ansi(kNotAFeature));
  EXPECT_EQ(run.Sent().find(Ansi(kNotAFeature), first + 1), std::string::npos);
  EXPECT_EQ(run.Sent().find(kShoppingFor), std::string::npos);
  EXPECT_EQ(keys.LocationAt(3), "counter");  // still at the counter for "R"
}

}  // namespace
}  // namespace wmbls
