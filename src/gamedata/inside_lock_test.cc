// The lock of a caller's record: held for as long as the caller's copy
// keeps it, refused while another node's visit holds it, in a lock file
// that stays empty.
#include "gamedata/inside_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/disk.h"
#include "testing/gamedata/caller_rig.h"

namespace wmbls {
namespace {

class InsideLockHold : public ::testing::Test {
 protected:
  InsideLockHold() { run.visit.paths.moduleDirectory = host.moduleDir; }
  // Another node's visit, trying the lock of record r as its visit does.
  std::unique_ptr<HeldLock> OtherNodeTakes(int r) {
    return otherNode->TryLock(host.moduleDir + "INSIDE." + std::to_string(r) + ".LCK");
  }

  HostFixture host;
  CallerRig run{host};
  std::unique_ptr<Disk> otherNode = MakeSystemDisk(host.hostDir);
};

TEST_F(InsideLockHold, IsNamedInTheModuleDirectoryAsTheCommandLineSpeltIt) {
  EXPECT_EQ(InsideLockName(run.visit.paths, 12), host.moduleDir + "INSIDE.12.LCK");
  run.visit.paths.moduleDirectoryAsGiven = host.RootDir() + "Module/";
  EXPECT_EQ(InsideLockName(run.visit.paths, 3), host.RootDir() + "Module/INSIDE.3.LCK");
}

TEST_F(InsideLockHold, HoldsTheRecordUntilTheCallersCopyLetsGo) {
  ASSERT_TRUE(HoldCallersRecord(run.visit.files, run.visit.caller, 1));
  EXPECT_EQ(OtherNodeTakes(1), nullptr);
  EXPECT_NE(OtherNodeTakes(2), nullptr);  // another player's record is free
  run.visit.caller.insideLock.reset();
  EXPECT_NE(OtherNodeTakes(1), nullptr);
  EXPECT_EQ(std::filesystem::file_size(host.moduleDir + "INSIDE.1.LCK"), 0u);
}

TEST_F(InsideLockHold, IsRefusedWhileAnotherNodeHoldsIt) {
  std::unique_ptr<HeldLock> other = OtherNodeTakes(1);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(HoldCallersRecord(run.visit.files, run.visit.caller, 1));
  EXPECT_EQ(run.visit.caller.insideLock, nullptr);
  other.reset();
  EXPECT_TRUE(HoldCallersRecord(run.visit.files, run.visit.caller, 1));
}

}  // namespace
}  // namespace wmbls
