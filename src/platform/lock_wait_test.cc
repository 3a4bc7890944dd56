// Waits for locks held by other processes: bounded on the clock, ended at
// once by a stop signal or a lost line, and lock files that other users
// cannot open.
#include "platform/lock_wait.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/file_lock.h"
#include "platform/launch.h"
#include "platform/signals.h"
#include "testing/platform/case_names.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/lock_holder.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// The wait of a visit, on the fake clock; the caller's line is open.
class LockWaitTest : public ::testing::Test {
 protected:
  LockWaitTest() { world.serial.open = true; }
  ~LockWaitTest() override { ClearStopRequest(); }
  double Elapsed() { return world.clock.Monotonic() - start; }
  // Tries that fail until the clock has moved `free` seconds on.
  std::function<bool()> FreeAfter(double free) {
    return [this, free] {
      ++tries;
      return Elapsed() >= free;
    };
  }

  FakeWorld world;
  std::unique_ptr<LockWait> wait = MakePlatformLockWait(world.clock, world, world.serial);
  double start = world.clock.Monotonic();
  int tries = 0;
};

TEST_F(LockWaitTest, AFreeLockIsTakenAtOnce) {
  EXPECT_EQ(WaitForLock(*wait, FreeAfter(0)), "");
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(Elapsed(), 0);
  EXPECT_EQ(world.waits, 0);
}

// Never longer than ten seconds, and asleep between the tries: some fifty
// tries a second, each but the first after a sleep.
TEST_F(LockWaitTest, ALockHeldOnIsGivenUpAfterTenSeconds) {
  EXPECT_EQ(WaitForLock(*wait, FreeAfter(1e9)), "another process has held it for 10 seconds");
  EXPECT_DOUBLE_EQ(Elapsed(), kLockWaitSeconds);
  EXPECT_GE(tries, 100);
  EXPECT_LE(tries, 600);
  EXPECT_EQ(world.waits, tries - 1);
}

TEST_F(LockWaitTest, ALockFreedDuringTheWaitIsTakenSoonAfter) {
  EXPECT_EQ(WaitForLock(*wait, FreeAfter(3)), "");
  EXPECT_GE(Elapsed(), 3);
  EXPECT_LE(Elapsed(), 3.05);
}

// A lost line or a stop signal ends the wait within one pause of it.
TEST_F(LockWaitTest, ALostLineEndsTheWait) {
  world.After(2).DropCarrier();
  EXPECT_EQ(WaitForLock(*wait, FreeAfter(1e9)),
            "the wait was broken off: the caller's line was lost");
  EXPECT_GE(Elapsed(), 2);
  EXPECT_LE(Elapsed(), 2.05);
}

TEST_F(LockWaitTest, AStopSignalEndsTheWait) {
  for (int signal : {SIGHUP, SIGTERM}) {
    ClearStopRequest();
    InstallStopSignals();
    double from = Elapsed();
    world.After(1).Do([signal] { raise(signal); });
    EXPECT_EQ(WaitForLock(*wait, FreeAfter(1e9)), "the wait was broken off: a stop signal arrived")
        << signal;
    EXPECT_LE(Elapsed() - from, 1.05) << signal;
  }
}

// The machine's own wait (the installer's): a stop request ends it without
// a sleep.
TEST(SystemLockWait, AStopRequestEndsTheWaitAtOnce) {
  InstallStopSignals();
  raise(SIGTERM);
  auto from = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForLock(SystemLockWait(), [] { return false; }),
            "the wait was broken off: a stop signal arrived");
  EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::milliseconds(500));
  ClearStopRequest();
}

// Each step that waits for a lock, on the fake clock, with the lock held by
// another process: it fails after ten seconds naming the file and its lock
// file, and leaves the file as it was.
struct HeldStep {
  const char* label;
  std::string file;  // relative to the directory; its lock file is beside it
  std::function<void(Disk&, const std::string& file)> run;
};
std::string Label(const HeldStep& step) { return NamePart(step.label); }
void PrintTo(const HeldStep& step, std::ostream* os) { *os << step.label; }

class HeldLockStep : public ::testing::TestWithParam<HeldStep> {
 protected:
  FakeWorld world;
  std::unique_ptr<LockWait> wait = MakePlatformLockWait(world.clock, world, world.serial);
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path(), *wait);
};

TEST_P(HeldLockStep, EndsAfterTenSecondsNamingTheFileAndChangesNothing) {
  const HeldStep& step = GetParam();
  const std::string real = dir.path() + step.file;
  disk->Append(step.file, "before\r\n");
  LockHolder other(real + ".LCK");
  ASSERT_TRUE(other.held());
  double start = world.clock.Monotonic();
  try {
    step.run(*disk, step.file);
    ADD_FAILURE() << "no error";
  } catch (const LockNotHad& error) {
    EXPECT_EQ(std::string(error.what()), "cannot lock " + real +
                                             ": another process has held it for 10 seconds "
                                             "(lock file " +
                                             real + ".LCK)");
  }
  EXPECT_DOUBLE_EQ(world.clock.Monotonic() - start, kLockWaitSeconds);
  EXPECT_EQ(disk->ReadFile(step.file), "before\r\n");
  // Once the other process lets go, the step goes through.
  other.Release();
  step.run(*disk, step.file);
}

// A lost line during the wait cuts the visit short: the step's catch of
// file errors (or of any error) does not take it, and it names the file.
TEST_P(HeldLockStep, ALostLinePassesACatchOfFileErrors) {
  const HeldStep& step = GetParam();
  const std::string real = dir.path() + step.file;
  disk->Append(step.file, "before\r\n");
  LockHolder other(real + ".LCK");
  ASSERT_TRUE(other.held());
  world.serial.open = true;
  world.After(1).DropCarrier();
  std::string caught;
  try {
    try {
      step.run(*disk, step.file);
    } catch (const FileError& error) {
      caught = std::string("a file error: ") + error.what();
    } catch (const std::exception& error) {
      caught = std::string("an error: ") + error.what();
    }
  } catch (const CutShort& end) {
    const auto* broken = dynamic_cast<const LockWaitBrokenOff*>(&end);
    ASSERT_NE(broken, nullptr);
    caught = broken->Why();
  }
  EXPECT_EQ(caught, "cannot lock " + real +
                        ": the wait was broken off: the caller's line was lost " + "(lock file " +
                        real + ".LCK)");
  EXPECT_EQ(disk->ReadFile(step.file), "before\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    , HeldLockStep,
    ::testing::Values(
        HeldStep{"append to a delivery file", "FLIRT.2",
                 [](Disk& disk, const std::string& file) { disk.AppendLocked(file, "gift\r\n"); }},
        HeldStep{"append to a mail box", "MAIL.2",
                 [](Disk& disk, const std::string& file) { disk.Append(file, "line\r\n"); }},
        HeldStep{"place a hint in a mail box", "MAIL.3",
                 [](Disk& disk, const std::string& file) {
                   disk.AppendPlaced(file, "hint\r\n",
                                     PlaceNote{"NOTE.3", [](int64_t) { return "note"; }, {}});
                 }},
        HeldStep{"read a delivery file", "FLIRT.1",
                 [](Disk& disk, const std::string& file) { disk.ReadLocked(file); }},
        HeldStep{"take out what was handed over", "FLIRT.3",
                 [](Disk& disk, const std::string& file) { disk.DropPrefixLocked(file, 3); }},
        HeldStep{"change the list of modules", "IGM.DAT",
                 [](Disk& disk, const std::string& file) { disk.HoldLock(file); }}),
    CaseName<HeldStep>);

// The mode bits of a file.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Every way a lock file comes to be, in a directory shared with nobody.
struct LockFileMaker {
  const char* label;
  std::string lockFile;
  std::function<void(Disk&, const std::string& dir)> make;
};
std::string Label(const LockFileMaker& maker) { return NamePart(maker.label); }
void PrintTo(const LockFileMaker& maker, std::ostream* os) { *os << maker.label; }

const LockFileMaker kMakers[] = {
    {"append", "FLIRT.2.LCK", [](Disk& disk, const std::string&) { disk.Append("FLIRT.2", "x"); }},
    {"read under the lock", "FLIRT.1.LCK",
     [](Disk& disk, const std::string&) { disk.ReadLocked("FLIRT.1"); }},
    {"record of a player inside", "INSIDE.1.LCK",
     [](Disk& disk, const std::string&) { EXPECT_NE(disk.TryLock("INSIDE.1.LCK"), nullptr); }},
    {"list of modules", "IGM.DAT.LCK",
     [](Disk& disk, const std::string&) { disk.HoldLock("IGM.DAT"); }},
    {"node of the launcher", "NODE.1.LCK",
     [](Disk&, const std::string& dir) {
       int fd = TryLockFile(dir + "NODE.1.LCK");
       EXPECT_GE(fd, 0);
       close(fd);
     }},
};

class LockFileMode : public ::testing::TestWithParam<LockFileMaker> {
 protected:
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
};

TEST_P(LockFileMode, IsMadeForTheOwnerOnly) {
  GetParam().make(*disk, dir.path());
  EXPECT_EQ(ModeOf(dir.path() + GetParam().lockFile), 0600u);
}

// A lock file an older version left open to all is ours to close.
TEST_P(LockFileMode, AnOldLockFileOpenToAllIsClosedToOthers) {
  const std::string path = dir.path() + GetParam().lockFile;
  close(open(path.c_str(), O_RDWR | O_CREAT, 0644));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  GetParam().make(*disk, dir.path());
  EXPECT_EQ(ModeOf(path), 0600u);
}

// In a directory the board's group may write (nodes running as different
// users of one group), the group may open the lock files too; others not.
TEST_P(LockFileMode, InADirectoryOfTheBoardsGroupTheGroupMayLock) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  ASSERT_EQ(chown(dir.path().c_str(), static_cast<uid_t>(-1), getegid()), 0);
  GetParam().make(*disk, dir.path());
  const std::string path = dir.path() + GetParam().lockFile;
  EXPECT_EQ(ModeOf(path), 0660u);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, getegid());
}

// As root: user nobody, who may enter the directories, cannot open a lock
// file, so cannot take a lock to hold a node, a player or a gift with.
TEST_P(LockFileMode, UserNobodyCannotOpenIt) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming user nobody needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "this machine has no user nobody";
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  GetParam().make(*disk, dir.path());
  const std::string openFile = dir.path() + "OPEN.TXT";  // a file the sysop left open to all
  close(open(openFile.c_str(), O_WRONLY | O_CREAT, 0644));
  ASSERT_EQ(chmod(openFile.c_str(), 0644), 0);
  auto nobodyOpens = [&](const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        _exit(2);
      _exit(open(path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  };
  // Nobody can reach the directory (so the lock file's own mode is what
  // keeps them out).
  ASSERT_EQ(nobodyOpens(openFile), 0);
  EXPECT_EQ(nobodyOpens(dir.path() + GetParam().lockFile), 1);
}

INSTANTIATE_TEST_SUITE_P(, LockFileMode, ::testing::ValuesIn(kMakers), CaseName<LockFileMaker>);

}  // namespace
}  // namespace wmbls
