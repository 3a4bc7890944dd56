// What a network file system may show for a moment, and the real disk
// looks at again, a bounded number of times, pausing on the platform's
// clock: a file that another machine has just replaced, stale or missing
// to a read made without a lock, and the lock of a process that has just
// died, still standing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/disk.h"
#include "platform/file_lock.h"
#include "platform/lock_wait.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// A clock that moves only by the pauses asked of it, each of which may do
// what another machine would do meanwhile.
class PausingWait : public LockWait {
 public:
  std::vector<double> pauses;
  std::function<void(size_t)> during;  // given the pause's number, from 1
  double Now() override { return now_; }
  void SleepUntil(double deadline) override {
    pauses.push_back(deadline - now_);
    now_ = deadline;
    if (during) during(pauses.size());
  }
  std::string BrokenOff() override { return ""; }

 private:
  double now_ = 100;
};

struct StaleCase {
  const char* label;
  size_t appearsAt;  // the pause during which the file appears; 0: never
  bool read;
  size_t pauses;
};
void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.label; }

class StaleRead : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleRead, AFileMissingForAMomentIsReadAgain) {
  const StaleCase& c = GetParam();
  for (bool whole : {true, false}) {
    TempDir dir;
    PausingWait wait;
    std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path(), wait);
    wait.during = [&](size_t pause) {
      if (pause == c.appearsAt) std::ofstream(dir.path() + "TimeLeft.3") << " 7 \r\n 0 \r\n";
    };
    auto read = [&] {
      return whole ? disk->ReadFile("TimeLeft.3") : disk->ReadAt("TimeLeft.3", 1, 1);
    };
    if (c.read) {
      EXPECT_EQ(read(), whole ? " 7 \r\n 0 \r\n" : "7");
    } else {
      EXPECT_THROW(read(), FileError);
    }
    EXPECT_EQ(wait.pauses.size(), c.pauses) << (whole ? "ReadFile" : "ReadAt");
    double waited = 0;
    for (double pause : wait.pauses) waited += pause;
    EXPECT_LT(waited, 0.05) << "the pauses stay short";
  }
}

INSTANTIATE_TEST_SUITE_P(Reads, StaleRead,
                         ::testing::Values(StaleCase{"ThereByTheFirstPause", 1, true, 1},
                                           StaleCase{"ThereByTheSecondPause", 2, true, 2},
                                           StaleCase{"NeverThere", 0, false, 2}),
                         [](const ::testing::TestParamInfo<StaleCase>& param) {
                           return param.param.label;
                         });

// Only a stale or missing file is read again: any other error stands at once.
TEST(StaleRead, OtherErrorsAreNotReadAgain) {
  TempDir dir;
  PausingWait wait;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path(), wait);
  fs::create_directory(dir.path() + "TimeLeft.3");
  EXPECT_THROW(disk->ReadFile("TimeLeft.3"), FileError);
  EXPECT_THROW(disk->ReadAt("TimeLeft.3", 0, 4), FileError);
  EXPECT_TRUE(wait.pauses.empty());
}

struct LockCase {
  const char* label;
  size_t letGoAt;  // the pause during which the holder lets go; 0: never
  bool broken;     // the wait is broken off (a stop signal, the line lost)
  bool had;
};
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.label; }

class LockOfADeadHolder : public ::testing::TestWithParam<LockCase> {};

class BreakableWait : public PausingWait {
 public:
  bool broken = false;
  std::string BrokenOff() override { return broken ? "the caller's line was lost" : ""; }
};

TEST_P(LockOfADeadHolder, IsTriedAgainForAMomentBeforeItCountsAsHeld) {
  const LockCase& c = GetParam();
  TempDir dir;
  BreakableWait wait;
  wait.broken = c.broken;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path(), wait);
  std::unique_ptr<FileLock> holder = FileLock::TryTake(dir.path() + "INSIDE.3.LCK");
  ASSERT_NE(holder, nullptr);
  wait.during = [&](size_t pause) {
    if (pause == c.letGoAt) holder.reset();
  };
  std::unique_ptr<HeldLock> lock = disk->TryLock("INSIDE.3.LCK");
  EXPECT_EQ(lock != nullptr, c.had);
  double waited = 0;
  for (double pause : wait.pauses) waited += pause;
  EXPECT_LE(waited, kDeadHolderGrace + 1e-9);
  if (!c.had && !c.broken) {
    EXPECT_GE(waited, kDeadHolderGrace - 1e-9) << "the whole grace";
  }
  if (c.broken) {
    EXPECT_TRUE(wait.pauses.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Locks, LockOfADeadHolder,
                         ::testing::Values(LockCase{"LetGoAtTheFirstPause", 1, false, true},
                                           LockCase{"LetGoLater", 5, false, true},
                                           LockCase{"NeverLetGo", 0, false, false},
                                           LockCase{"WaitBrokenOff", 1, true, false}),
                         [](const ::testing::TestParamInfo<LockCase>& param) {
                           return param.param.label;
                         });

}  // namespace
}  // namespace wmbls
