#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/disk.h"
#include "testing/platform/dead_process.h"
#include "testing/platform/temp_dir.h"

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

// Files may grow to `limit` bytes only, while it lives: a write that
// crosses the limit writes what fits and the next one fails, as on a disk
// that fills part way through an append.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST(SystemDisk, AnAppendThatFailsPartWayLeavesTheFileAsItWas) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  const std::string before = "2\r\nAlice\r\n1\r\n2\r\nA rose\r\n";
  disk->Append("FLIRT.7", before);
  for (auto append : {&Disk::Append, &Disk::AppendLocked}) {
    {
      FileSizeLimit limit(before.size() + 10);
      EXPECT_THROW((disk.get()->*append)("FLIRT.7", std::string(100, 'x')), FileError);
    }
    EXPECT_EQ(disk->ReadFile("FLIRT.7"), before);
  }
  disk->Append("FLIRT.7", "next");
  EXPECT_EQ(disk->ReadFile("FLIRT.7"), before + "next");
}

// A positioned write cut part way puts back what it had overwritten and
// the file's length: no record is left half old and half new.
TEST(SystemDisk, APositionedWriteThatFailsPartWayLeavesTheFileAsItWas) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  const std::string before = std::string(240, 'a') + std::string(240, 'b');
  disk->WriteAt("PLAYERS.DAT", 0, before);
  {
    FileSizeLimit limit(600);
    EXPECT_THROW(disk->WriteAt("PLAYERS.DAT", 240, std::string(480, 'y')), FileError);
  }
  EXPECT_EQ(disk->ReadFile("PLAYERS.DAT"), before);
  disk->WriteAt("PLAYERS.DAT", 240, std::string(240, 'c'));
  EXPECT_EQ(disk->ReadFile("PLAYERS.DAT"), std::string(240, 'a') + std::string(240, 'c'));
}

// A lock on the lock file as another node's process takes it.
class OtherNodesLock {
 public:
  explicit OtherNodesLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &whole), 0) << path;
  }
  ~OtherNodesLock() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(SystemDisk, AppendsWaitForTheLockFileBesideTheFile) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  for (const std::string name : {"FLIRT.7", "MAIL.3", "NEWS.TXT"}) {
    OtherNodesLock other(dir.path() + name + ".LCK");
    std::atomic<bool> done = false;
    std::thread writer([&] {
      disk->Append(name, "line\r\n");
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done) << name;
    EXPECT_FALSE(fs::exists(dir.path() + name)) << name;
    other.Release();
    writer.join();
    EXPECT_EQ(disk->ReadFile(name), "line\r\n");
    // The lock file stays, empty, for the next writer.
    EXPECT_EQ(fs::file_size(dir.path() + name + ".LCK"), 0u) << name;
  }
}

// A DOS path through a directory of another case: the lock file is the one
// beside the file, its name matched as any other name is.
TEST(SystemDisk, TheLockFileOfAPathThroughADirectoryIsBesideTheFile) {
  TempDir dir;
  fs::create_directory(dir.path() + "Data");
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  OtherNodesLock other(dir.path() + "Data/MAIL.3.LCK");
  std::atomic<bool> done = false;
  std::thread writer([&] {
    disk->Append("DATA\\mail.3", "line\r\n");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done);
  other.Release();
  writer.join();
  EXPECT_EQ(disk->ReadFile("data/MAIL.3"), "line\r\n");
  EXPECT_FALSE(fs::exists(dir.path() + "Data/mail.3.LCK"));
}

TEST(SystemDisk, TheReaderOfADeliveryFileTakesTheSameLock) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->Append("FLIRT.7", "one\r\n");
  OtherNodesLock other(dir.path() + "FLIRT.7.LCK");
  std::atomic<bool> done = false;
  std::thread reader([&] {
    disk->DropPrefixLocked("FLIRT.7", 5);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done);
  other.Release();
  reader.join();
  EXPECT_FALSE(disk->Exists("FLIRT.7"));
  EXPECT_TRUE(fs::exists(dir.path() + "FLIRT.7.LCK"));
}

// The names in `dir` that hold ".tmp-".
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

TEST(SystemDisk, AReplacementThatCannotBeWrittenLeavesNoTemporaryFile) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  for (const std::string name : {"TimeLeft.1", "IGM.TMP"}) {
    disk->Replace(name, "old");
    {
      FileSizeLimit limit(10);
      EXPECT_THROW(disk->Replace(name, std::string(100, 'x')), FileError) << name;
    }
    EXPECT_EQ(disk->ReadFile(name), "old");
  }
  EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
}

TEST(SystemDisk, AReplacementRemovesWhatDeadProcessesLeftOfEarlierOnes) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  const std::string dead = TemporaryOfProcess("TimeLeft.1", DeadProcess());
  const std::string alive = TemporaryOfProcess("TimeLeft.1", getppid());
  const std::string otherFile = TemporaryOfProcess("TimeLeft.2", DeadProcess());
  for (const std::string& name : {dead, alive, otherFile}) std::ofstream(dir.path() + name) << "x";

  disk->Replace("TimeLeft.1", " 5 \r\n 0 \r\n");

  EXPECT_FALSE(fs::exists(dir.path() + dead));
  // A process that still runs may be writing its own; another file's are
  // left to that file's next replacement.
  EXPECT_TRUE(fs::exists(dir.path() + alive));
  EXPECT_TRUE(fs::exists(dir.path() + otherFile));
}

// A delivery file's rewrite killed at its rename leaves its temporary file;
// the next rewrite of that file removes it, also when it empties the file.
TEST(SystemDisk, ARewriteOfADeliveryFileRemovesWhatDeadProcessesLeft) {
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  for (size_t keep : {size_t{4}, size_t{0}}) {
    const std::string dead = TemporaryOfProcess("FLIRT.7", DeadProcess());
    std::ofstream(dir.path() + dead) << "one\r\n";
    disk->Append("FLIRT.7", "one\r\ntwo\r\n");
    std::string all = disk->ReadLocked("FLIRT.7");
    disk->DropPrefixLocked("FLIRT.7", all.size() - keep);
    EXPECT_FALSE(fs::exists(dir.path() + dead)) << "keeping " << keep << " bytes";
    EXPECT_EQ(disk->Exists("FLIRT.7"), keep > 0);
    if (keep > 0) disk->DropPrefixLocked("FLIRT.7", keep);
  }
  EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
}

// Several nodes append to one delivery file while its owner's node reads
// and empties it: every record is read exactly once or is still there.
TEST(SystemDisk, NodesAppendingWhileTheOwnerEmptiesTheFileLoseNoRecord) {
  TempDir dir;
  constexpr int kNodes = 4, kRecords = 200;
  std::atomic<int> writersLeft = kNodes;
  std::vector<std::thread> nodes;
  nodes.reserve(kNodes);
  for (int node = 0; node < kNodes; ++node) {
    nodes.emplace_back([&, node] {
      std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
      for (int r = 0; r < kRecords; ++r)
        disk->Append("FLIRT.7", std::to_string(node) + ":" + std::to_string(r) + "\r\n");
      --writersLeft;
    });
  }
  std::unique_ptr<Disk> owner = MakeSystemDisk(dir.path());
  std::string seen;
  while (writersLeft > 0) {
    std::string snapshot = owner->ReadLocked("FLIRT.7");
    seen += snapshot;
    owner->DropPrefixLocked("FLIRT.7", snapshot.size());
  }
  for (std::thread& node : nodes) node.join();
  seen += owner->ReadLocked("FLIRT.7");
  std::vector<std::string> lines;
  for (size_t at = 0; at < seen.size();) {
    size_t end = seen.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a torn line";
    lines.push_back(seen.substr(at, end - at));
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), static_cast<size_t>(kNodes * kRecords));
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
}

}  // namespace
}  // namespace wmbls
