// Appends to a real disk that fills part way through the write.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/disk.h"
#include "testing/platform/small_tmpfs.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBlock = 4096;

TEST(FullDisk, AnAppendTheDiskCannotHoldLeavesTheFileAsItWas) {
  TempDir dir;
  std::string module = dir.path() + "module/";
  fs::create_directories(module);
  SmallTmpfs tmpfs(module, 16 * kBlock);
  if (!tmpfs.skipReason.empty()) GTEST_SKIP() << tmpfs.skipReason;

  std::unique_ptr<Disk> disk = MakeSystemDisk(module);
  // A delivery file 20 bytes short of a whole block, then a full disk:
  // a record of about 40 bytes finds room for 20 of them.
  std::string record = "2\r\nAlice\r\n1\r\n2\r\n";
  std::string before = record + std::string(kBlock - 20 - record.size() - 2, 'm') + "\r\n";
  disk->Append("FLIRT.2", before);
  SmallTmpfs::Fill(module + "FILLER");

  std::string next = "3\r\nCarl\r\n2\r\n1\r\nA brick from Carl\r\n";
  ASSERT_GT(next.size(), 20u);
  EXPECT_THROW(disk->Append("FLIRT.2", next), FileError);
  EXPECT_EQ(disk->ReadFile("FLIRT.2"), before);
  // The room that was there is still there: what fits goes in.
  disk->Append("FLIRT.2", std::string(20, 'x'));
  EXPECT_EQ(disk->ReadFile("FLIRT.2").size(), kBlock);
}

}  // namespace
}  // namespace wmbls
