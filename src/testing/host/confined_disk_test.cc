/*
 * Tries the fixture's disk with paths inside and outside the temporary root. Inside names must be
 * accepted however they are spelled, outside names must make the writing calls throw FileError,
 * and a read outside must still work. Relative paths start from the host directory.
 */
#include "testing/platform/confined_disk.h"

#include <gtest/gtest.h>

#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

// The fixture's disk writes under the fixture's directory only; reads go
// anywhere.
TEST(ConfinedDisk, WritesOnlyUnderTheFixturesDirectory) {
  HostFixture host;
  VisitRun run(host);
  Disk& disk = *run.systemDisk;
  for (const std::string& inside :
       {std::string("NEW.TXT"), std::string("../data/NEW.TXT"), host.moduleDir + "NEW.TXT",
        std::string("../module/../data/OTHER.TXT")}) {
    EXPECT_NO_THROW(disk.Append(inside, "x")) << inside;
  }
  EXPECT_TRUE(host.Exists(host.hostDir + "NEW.TXT"));
  EXPECT_TRUE(host.Exists(host.dataDir + "OTHER.TXT"));

  // Names that lead out of it, as a damaged configuration might give them.
  std::string outsideName = "wmbls-confined-" + host.RootDir().substr(host.RootDir().size() - 7, 6);
  // From host/, two steps up already leave the root.
  for (const std::string& outside :
       {"../../" + outsideName, "/" + outsideName, host.RootDir() + "../" + outsideName}) {
    EXPECT_THROW(disk.Append(outside, "x"), FileError) << outside;
    EXPECT_THROW(disk.Touch(outside), FileError) << outside;
    EXPECT_THROW(disk.Replace(outside, "x"), FileError) << outside;
    EXPECT_THROW(disk.AppendLocked(outside, "x"), FileError) << outside;
    // Exists is not confined, so it can see whether a refused call left a file behind.
    EXPECT_FALSE(disk.Exists(outside)) << outside;
  }
  // Both ends are checked before the move, so the source stays in place.
  EXPECT_THROW(disk.Rename("NEW.TXT", "../../" + outsideName), FileError);
  EXPECT_TRUE(host.Exists(host.hostDir + "NEW.TXT"));

  EXPECT_EQ(disk.ReadFile(std::string(WMBLS_SOURCE_DIR) + "/Makefile").substr(0, 2), "# ");
}

}  // namespace
}  // namespace wmbls
