// What the real disk does to make its writes last, and how it reports a
// flush or a close that fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/disk.h"
#include "platform/temporary_file.h"
#include "testing/platform/failing_sync.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

class FileSyncTest : public ::testing::Test {
 protected:
  FileSyncTest() : disk(MakeSystemDisk(dir.path() + "host/", sync)) {
    fs::create_directories(dir.path() + "host");
  }
  std::string Path(const std::string& name) const { return dir.path() + "host/" + name; }
  // The temporaries of `name`, as a FailingSync's name to fail.
  static std::string Temporary(const std::string& name) { return name + ".tmp-*"; }
  // The calls, each temporary of this process shown as Temporary(name).
  std::vector<std::string> Calls() const {
    std::vector<std::string> shown;
    for (const std::string& call : sync.calls) {
      size_t name = call.find(' ') + 1, mark = call.find(".tmp-");
      std::string file = call.substr(name, mark - name);
      bool ours = mark != std::string::npos &&
                  OwnerOfTemporary(file, call.substr(name)) == ThisTemporaryOwner();
      shown.push_back(ours ? call.substr(0, name) + Temporary(file) : call);
    }
    return shown;
  }
  // Whether any temporary of `name` is left in the host directory.
  bool TemporaryLeft(const std::string& name) const {
    for (const auto& entry : fs::directory_iterator(dir.path() + "host"))
      if (IsTemporaryOf(name, entry.path().filename().string())) return true;
    return false;
  }
  bool Called(const std::string& call) const {
    return std::find(sync.calls.begin(), sync.calls.end(), call) != sync.calls.end();
  }
  TempDir dir;
  FailingSync sync;
  std::unique_ptr<Disk> disk;
};

// The new file is on the disk before it takes the old one's place, and the
// directory is flushed once it has.
TEST_F(FileSyncTest, AReplacementIsFlushedBeforeTheRenameAndTheDirectoryAfter) {
  disk->Replace("TimeLeft.1", "old");
  sync.calls.clear();
  std::vector<std::string> seen;  // TimeLeft.1 at each call
  sync.onCall = [&](const std::string&) { seen.push_back(disk->ReadFile("TimeLeft.1")); };

  disk->Replace("TimeLeft.1", "new");

  std::vector<std::string> expected = {"Flush " + Temporary("TimeLeft.1"),
                                       "Close " + Temporary("TimeLeft.1"), "Flush host/",
                                       "Close host/"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(seen, (std::vector<std::string>{"old", "old", "new", "new"}));
}

TEST_F(FileSyncTest, RenamesAndRemovalsFlushTheDirectory) {
  disk->Replace("IGM.TMP", "list");
  sync.calls.clear();
  disk->Rename("IGM.TMP", "IGM.DAT");
  EXPECT_TRUE(Called("Flush host/"));

  disk->Append("FLIRT.1", "one\r\n");
  sync.calls.clear();
  disk->DropPrefixLocked("FLIRT.1", 5);
  EXPECT_TRUE(Called("Flush host/"));
}

TEST_F(FileSyncTest, AnAppendIsOnTheDiskBeforeItCountsAsDone) {
  disk->Append("MAIL.3", "line\r\n");
  EXPECT_TRUE(Called("Flush MAIL.3"));
  EXPECT_TRUE(Called("Close MAIL.3"));
}

// A record written in place is on the disk before the write counts as done.
TEST_F(FileSyncTest, ARecordWrittenInPlaceIsFlushed) {
  disk->WriteAt("PLAYERS.DAT", 0, "X");
  EXPECT_TRUE(Called("Flush PLAYERS.DAT"));
  EXPECT_TRUE(Called("Close PLAYERS.DAT"));
}

// A record written in place cannot be taken back, but a close that fails
// is not taken for success.
TEST_F(FileSyncTest, ARecordWhoseCloseFailsIsAnError) {
  sync.failClose = "PLAYERS.DAT";
  EXPECT_THROW(disk->WriteAt("PLAYERS.DAT", 0, "X"), FileError);
}

// A write whose flush or close fails is an error, and leaves the file as
// it was.
struct FailCase {
  const char* name;
  std::string failFlush, failClose;  // of the file named
  std::function<void(Disk&)> write;
  std::string file, before;  // the file and its contents before the write
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

class FailedSyncTest : public FileSyncTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedSyncTest, IsAnErrorAndTheFileStaysAsItWas) {
  const FailCase& c = GetParam();
  disk->Replace(c.file, c.before);
  sync.failFlush = c.failFlush == "temporary" ? Temporary(c.file) : c.failFlush;
  sync.failClose = c.failClose == "temporary" ? Temporary(c.file) : c.failClose;
  EXPECT_THROW(c.write(*disk), FileError);
  sync.failFlush.clear();
  sync.failClose.clear();
  EXPECT_EQ(disk->ReadFile(c.file), c.before);
  EXPECT_FALSE(TemporaryLeft(c.file));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FailedSyncTest,
    ::testing::Values(
        FailCase{"ReplaceFlush", "temporary", "", [](Disk& d) { d.Replace("TimeLeft.1", "new"); },
                 "TimeLeft.1", "old"},
        FailCase{"ReplaceClose", "", "temporary", [](Disk& d) { d.Replace("TimeLeft.1", "new"); },
                 "TimeLeft.1", "old"},
        FailCase{"AppendFlush", "FLIRT.1", "", [](Disk& d) { d.Append("FLIRT.1", "two\r\n"); },
                 "FLIRT.1", "one\r\n"},
        FailCase{"AppendClose", "", "FLIRT.1", [](Disk& d) { d.Append("FLIRT.1", "two\r\n"); },
                 "FLIRT.1", "one\r\n"},
        FailCase{"WriteAtFlush", "PLAYERS.DAT", "",
                 [](Disk& d) { d.WriteAt("PLAYERS.DAT", 2, "new"); }, "PLAYERS.DAT", "an old one"},
        FailCase{"WriteAtClose", "", "PLAYERS.DAT",
                 [](Disk& d) { d.WriteAt("PLAYERS.DAT", 6, "new one"); }, "PLAYERS.DAT", "an old"},
        FailCase{"DropPrefixFlush", "temporary", "",
                 [](Disk& d) { d.DropPrefixLocked("FLIRT.1", 5); }, "FLIRT.1", "one\r\ntwo\r\n"}),
    [](const ::testing::TestParamInfo<FailCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace wmbls
