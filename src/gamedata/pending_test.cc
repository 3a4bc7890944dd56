/*
 * Checks how a player's pending files are named and what happens to one that holds no note, over a
 * disk kept in memory. The two spellings of the module directory in ModulePaths differ in case, so
 * a name built from the capitals fails both tests.
 */
#include "gamedata/pending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/host_paths.h"
#include "testing/platform/memory_disk.h"

namespace wmbls {
namespace {

// The module directory as the command line spelt it, and in capitals as
// the texts show it.
HostPaths ModulePaths() {
  HostPaths paths;
  paths.moduleDirectory = "/SRV/BBS/WMBLS/";
  paths.moduleDirectoryAsGiven = "/srv/bbs/wmbls/";
  paths.hostDataDirectory = "/srv/bbs/data/";
  return paths;
}

TEST(PendingFiles, AreNamedInTheModuleDirectoryAsTheCommandLineSpeltIt) {
  HostPaths paths = ModulePaths();
  EXPECT_EQ(SaleFileName(paths, 7), "/srv/bbs/wmbls/SALE.7");
  EXPECT_EQ(HandedFileName(paths, 12), "/srv/bbs/wmbls/HANDED.12");
}

TEST(PendingFiles, TheSysopIsToldOfANoteThatCannotBeReadByItsPathAsGiven) {
  HostPaths paths = ModulePaths();
  MemoryDisk disk("/");
  disk.Put("/srv/bbs/wmbls/SALE.3", "not a note\r\n");
  GameFiles files{disk, paths};
  std::vector<std::string> told;
  SettlePending(files, 3, [&told](const std::string& line) { told.push_back(line); });
  // The whole list is compared, so a second line told fails as surely as none.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Sysop: /srv/bbs/wmbls/SALE.3 could not be read and was removed."}));
  EXPECT_FALSE(disk.Exists("/srv/bbs/wmbls/SALE.3"));
}

}  // namespace
}  // namespace wmbls
