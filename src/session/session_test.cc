#include "session/session.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace wmbls {
namespace {

// The ways a visit is cut short leave a step as they came: no step turns
// them into an error with its cause.
template <typename T>
class VisitEnd : public ::testing::Test {};

using VisitEnds = ::testing::Types<ProgramEnd, CarrierLost, IdleTimeOut, TimeUp>;
TYPED_TEST_SUITE(VisitEnd, VisitEnds);

TYPED_TEST(VisitEnd, PassesThroughAStepUntouched) {
  EXPECT_THROW(InStep("STUFF.DAT is i/c.", ErrorReport::kItemTables, [] { throw TypeParam{}; }),
               TypeParam);
}

}  // namespace
}  // namespace wmbls
