// A board's node locks as this machine sees them: held here, held on
// another machine, free.
#include "platform/node_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

TEST(NodeLocks, ALockIsListedByItsDeviceAndInodeAndOnlyWhileHeld) {
  const std::string locks =
      "1: FLOCK  ADVISORY  WRITE 4242 00:2f:1234 0 EOF\n"
      "2: OFDLCK ADVISORY  WRITE -1 fd:01:99 0 EOF\n"
      "2: -> FLOCK  ADVISORY  WRITE 4343 00:2f:777 0 EOF\n";
  const struct {
    unsigned major, minor;
    unsigned long inode;
    bool listed;
  } cases[] = {
      {0, 0x2f, 1234, true},   {0xfd, 1, 99, true},
      {0, 0x2f, 123, false},                            // another inode that begins alike
      {0, 0x2f, 12345, false}, {0, 0x30, 1234, false},  // another device
      {0, 0x2f, 777, false},                            // only waited for
  };
  for (const auto& c : cases)
    EXPECT_EQ(LockListed(locks, c.major, c.minor, c.inode), c.listed)
        << c.major << ":" << c.minor << ":" << c.inode;
}

// Held by this process, the kernel lists it: not another host's. Free, a
// link, a directory and names of no node lock are no node of another host.
TEST(NodeLocks, NodesHeldHereOrFreeAreNotElsewhere) {
  TempDir dir;
  for (const char* name : {"NODE.3.LCK", "NODE.4.LCK", "NODE.x.LCK", "node.6.lck"})
    std::ofstream(dir.path() + name) << "";
  fs::create_directory(dir.path() + "NODE.8.LCK");
  fs::create_symlink(dir.path() + "NODE.4.LCK", dir.path() + "NODE.9.LCK");
  int held = open((dir.path() + "NODE.3.LCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(NodesHeldElsewhere(dir.path()), std::vector<int>{});
  // Node 3 held by this process, node 4 free; the directory and the link
  // tell nothing of their nodes.
  std::optional<std::map<int, NodeLock>> locks = NodeLocksIn(dir.path());
  ASSERT_TRUE(locks.has_value());
  EXPECT_EQ(*locks, (std::map<int, NodeLock>{{3, NodeLock::kHeldHere}, {4, NodeLock::kFree}}));
  close(held);
  EXPECT_EQ(NodeLocksIn(dir.path().substr(0, dir.path().size() - 1)),
            (std::map<int, NodeLock>{{3, NodeLock::kFree}, {4, NodeLock::kFree}}));
  EXPECT_EQ(NodesHeldElsewhere(dir.path() + "missing/"), std::vector<int>{});
  EXPECT_EQ(NodeLocksIn(dir.path() + "missing/"), std::nullopt);
}

}  // namespace
}  // namespace wmbls
