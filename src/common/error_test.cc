#include "common/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>

#include "platform/disk.h"
#include "testing/platform/caught_error.h"

namespace wmbls {
namespace {

// A failure of some kind, raised inside a step.
struct FailureCase {
  std::string name;
  std::function<void()> raise;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class StepFailure : public ::testing::TestWithParam<FailureCase> {};

// Whatever failed, the error leaves the step as the module's error with the
// failure's own message and the step's cause and report.
TEST_P(StepFailure, CarriesTheStepsCauseAndReport) {
  const FailureCase& c = GetParam();
  std::optional<ModuleError> error =
      Caught<ModuleError>([&] { InStep("ITEMS.DAT is odd.", ErrorReport::kItemTables, c.raise); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->what(), c.message);
  EXPECT_TRUE(error->HasContext());
  EXPECT_EQ(error->Context(), "ITEMS.DAT is odd.");
  EXPECT_EQ(error->Report(), ErrorReport::kItemTables);
}

INSTANTIATE_TEST_SUITE_P(
    AnyFailure, StepFailure,
    ::testing::Values(
        FailureCase{"ModuleError", [] { RaiseError("Input past end of file"); },
                    "Input past end of file"},
        FailureCase{"FileError", [] { throw FileError("cannot open X: No such file"); },
                    "cannot open X: No such file"},
        FailureCase{"OtherStandardError", [] { throw std::bad_alloc(); }, std::bad_alloc().what()}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(InStep, AnErrorOutsideAnyStepNamesNoCauseAndCallsForTheMainReport) {
  ModuleError error("cannot write X");
  EXPECT_FALSE(error.HasContext());
  EXPECT_EQ(error.Context(), "Unknown.");
  EXPECT_EQ(error.Report(), ErrorReport::kMain);
}

TEST(InStep, AnEmptyCauseIsACauseNamed) {
  std::optional<ModuleError> error =
      Caught<ModuleError>([] { InStep("", ErrorReport::kMain, [] { RaiseError("x"); }); });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->HasContext());
  EXPECT_EQ(error->Context(), "");
}

// Of steps inside one another, the innermost names the cause and the report.
TEST(InStep, TheInnermostStepsCauseIsKept) {
  std::optional<ModuleError> error = Caught<ModuleError>([] {
    InStep("outer", ErrorReport::kMain,
           [] { InStep("inner", ErrorReport::kNoName, [] { throw FileError("cannot read"); }); });
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Context(), "inner");
  EXPECT_EQ(error->Report(), ErrorReport::kNoName);
  EXPECT_STREQ(error->what(), "cannot read");
}

// The cause belongs to its step: a failure after the step names none.
TEST(InStep, AFailureAfterTheStepNamesNoCause) {
  std::optional<ModuleError> error = Caught<ModuleError>([] {
    InStep("the step", ErrorReport::kNoName, [] {});
    RaiseError("later");
  });
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->HasContext());
  EXPECT_EQ(error->Context(), "Unknown.");
  EXPECT_EQ(error->Report(), ErrorReport::kMain);
}

TEST(InStep, ReturnsWhatTheStepReturns) {
  EXPECT_EQ(InStep("c", ErrorReport::kMain, [] { return std::string("line"); }), "line");
  int calls = 0;
  InStep("c", ErrorReport::kMain, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

// A broken-off wait for a lock ends the visit without a report: it keeps
// its type, and no step takes it for an error.
TEST(InStep, AWaitForALockBrokenOffPassesUntouched) {
  EXPECT_THROW(InStep("c", ErrorReport::kMain, [] { throw LockWaitBrokenOff("stop"); }),
               LockWaitBrokenOff);
}

// What is no std::exception (the ways a visit ends) passes untouched.
TEST(InStep, WhatIsNoErrorPassesUntouched) {
  struct VisitEnds {};
  EXPECT_THROW(InStep("c", ErrorReport::kMain, [] { throw VisitEnds{}; }), VisitEnds);
}

}  // namespace
}  // namespace wmbls
