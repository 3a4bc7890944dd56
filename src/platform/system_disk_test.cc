#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/disk.h"
#include "testing/host_fixture.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

TEST(ResolvePath, FindsNamesWithoutRegardToCase) {
  TempDir dir;
  fs::create_directories(dir.path() + "srv/Bbs/wmbls");
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->Append("srv/Bbs/wmbls/stuff.dat", "x");
  // An upper-cased directory and file name, with backslashes.
  EXPECT_EQ(disk->ReadFile("SRV\\BBS\\WMBLS\\STUFF.DAT"), "x");
  EXPECT_EQ(ResolvePath(dir.path(), "SRV/BBS/WMBLS/Stuff.Dat"),
            dir.path() + "srv/Bbs/wmbls/stuff.dat");
  // An absolute upper-cased path.
  std::string upper = dir.path();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(disk->ReadFile(upper + "srv\\bbs\\WMBLS\\stuff.DAT"), "x");
}

TEST(ResolvePath, NewFilesKeepTheModulesSpellingAndExactNamesWin) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->Append("MAIL.7", "a");
  EXPECT_TRUE(fs::exists(dir.path() + "MAIL.7"));
  disk->Append("mail.7", "b");  // the existing MAIL.7 is found
  EXPECT_EQ(disk->ReadFile("MAIL.7"), "ab");
  disk->Replace("Mail.8", "c");
  EXPECT_TRUE(fs::exists(dir.path() + "Mail.8"));
  // Two entries differing in case: the exact one, else the first in byte order.
  disk->Append(dir.path() + "news.txt", "lower");
  std::ofstream(dir.path() + "NEWS.txt") << "upper";
  EXPECT_EQ(disk->ReadFile("news.txt"), "lower");
  EXPECT_EQ(disk->ReadFile("NEWS.TXT"), "upper");
}

TEST(SystemDisk, RaisesFileErrorForMissingFiles) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  EXPECT_THROW(disk->ReadFile("NOPE.DAT"), FileError);
  EXPECT_THROW(disk->Remove("NOPE.DAT"), FileError);
  EXPECT_THROW(disk->Append("NO\\SUCH\\DIR\\F", "x"), FileError);
  EXPECT_FALSE(disk->Exists("NOPE.DAT"));
}

TEST(SystemDisk, ANameCutShortByANulByteNamesNoFile) {
  TempDir dir;
  std::ofstream(dir.path() + "NEWS.TXT") << "news";
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  const std::string name("NEWS.TXT\0.BAK", 13);
  EXPECT_FALSE(disk->Exists(name));
  EXPECT_THROW(disk->ReadFile(name), FileError);
  EXPECT_THROW(disk->Append(name, "x"), FileError);
  EXPECT_THROW(disk->Replace(name, "x"), FileError);
  EXPECT_THROW(disk->Remove(name), FileError);
  EXPECT_EQ(disk->ReadFile("NEWS.TXT"), "news");
}

TEST(SystemDisk, WritesRecordsAtTheirOffsetAndDropsReadPrefixes) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->Replace("R.DAT", "aaaabbbbcccc");
  disk->WriteAt("R.DAT", 4, "XXXX");
  EXPECT_EQ(disk->ReadFile("R.DAT"), "aaaaXXXXcccc");
  EXPECT_EQ(disk->ReadAt("R.DAT", 8, 10), "cccc");

  disk->AppendLocked("F.1", "one\r\n");
  disk->AppendLocked("F.1", "two\r\n");
  disk->DropPrefixLocked("F.1", 5);
  EXPECT_EQ(disk->ReadLocked("F.1"), "two\r\n");
  disk->DropPrefixLocked("F.1", 5);
  EXPECT_FALSE(disk->Exists("F.1"));
}

}  // namespace
}  // namespace wmbls
