// The real disk and other users: directories they may write in, links they
// may plant, and the modes of what the disk makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/disk.h"
#include "testing/platform/file_modes.h"
#include "testing/platform/other_user.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

struct Step {
  const char* name;
  bool onTheFile;  // opens F.DAT itself
  bool locks;      // takes the lock of F.DAT.LCK
  std::function<void(Disk&)> run;
};

// What a visit, the launcher and the installer do with the files, each
// step on the file F.DAT of the directory (its lock file F.DAT.LCK).
const Step kSteps[] = {
    {"read", true, false, [](Disk& disk) { disk.ReadFile("F.DAT"); }},
    {"read at", true, false, [](Disk& disk) { disk.ReadAt("F.DAT", 0, 4); }},
    {"write at", true, false, [](Disk& disk) { disk.WriteAt("F.DAT", 0, "new"); }},
    {"append", true, true, [](Disk& disk) { disk.Append("F.DAT", "new"); }},
    {"append placed", true, true,
     [](Disk& disk) {
       disk.AppendPlaced("F.DAT", "new", {"NOTE", [](int64_t) { return std::string("n"); }, {}});
     }},
    {"replace", true, false, [](Disk& disk) { disk.Replace("F.DAT", "new"); }},
    {"remove", true, false, [](Disk& disk) { disk.Remove("F.DAT"); }},
    {"touch", true, false, [](Disk& disk) { disk.Touch("F.DAT"); }},
    {"read locked", true, true, [](Disk& disk) { disk.ReadLocked("F.DAT"); }},
    {"rewrite locked", true, true,
     [](Disk& disk) { disk.RewriteLocked("F.DAT", [](const std::string&) { return "new"; }); }},
    {"drop prefix", true, true, [](Disk& disk) { disk.DropPrefixLocked("F.DAT", 1); }},
    {"try lock", false, true, [](Disk& disk) { disk.TryLock("F.DAT.LCK"); }},
    {"hold lock", false, true, [](Disk& disk) { disk.HoldLock("F.DAT"); }},
    {"exists", true, false, [](Disk& disk) { disk.Exists("F.DAT"); }},
};

std::string MessageOf(const Step& step, Disk& disk) {
  try {
    step.run(disk);
  } catch (const FileError& error) {
    return error.what();
  }
  return "(no error)";
}

// Others could swap the files of such a directory under any step: every
// step refuses it, naming it and the chmod that mends it, and changes
// nothing.
TEST(SystemDiskSafety, EveryStepRefusesADirectoryOthersMayWriteIn) {
  TempDir root;
  std::string open = root.path() + "open/";
  fs::create_directory(open);
  PutFile(open + "F.DAT", "old", 0600);
  ASSERT_TRUE(OpenToAll(open, false));
  for (const Step& step : kSteps) {
    std::unique_ptr<Disk> disk = MakeSystemDisk(open);
    EXPECT_EQ(MessageOf(step, *disk),
              "cannot use the directory " + open +
                  ": other users may write in it (mode 0777) and so swap its files; chmod o-w " +
                  root.path() + "open mends it")
        << step.name;
    EXPECT_EQ(FileBytes(open + "F.DAT"), "old") << step.name;
    EXPECT_EQ(fs::directory_iterator(open)->path().filename(), "F.DAT") << step.name;
  }
  // Once mended, the next run uses it.
  chmod(open.c_str(), 0700);
  std::unique_ptr<Disk> disk = MakeSystemDisk(open);
  EXPECT_EQ(disk->ReadFile("F.DAT"), "old");
}

// As root, with the directory sticky and open to all (and the kernel's own
// guard off or on), user nobody plants each file, and each lock file, as a
// link to a file of root's: every step that would write is refused naming
// the link, and the file keeps its bytes and its mode.
TEST(SystemDiskSafety, LinksAStrangerPlantsAreRefusedAndTheirTargetsKept) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  TempDir root;
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  std::string shared = root.path() + "shared/";
  fs::create_directory(shared);
  ASSERT_TRUE(OpenToAll(shared, true));
  const std::string victim = root.path() + "victim";
  const std::string victimLock = root.path() + "victim-lock";
  for (const std::string link : {"F.DAT", "F.DAT.LCK"}) {
    for (const Step& step : kSteps) {
      if (std::string(step.name) == "exists") continue;  // opens nothing
      PutFile(victim, "root's own", 0644);
      PutFile(victimLock, "", 0640);
      fs::remove(shared + "F.DAT");
      fs::remove(shared + "F.DAT.LCK");
      bool linkedLock = link == "F.DAT.LCK";
      ASSERT_TRUE(PlantLink(*nobody, linkedLock ? victimLock : victim, shared + link));
      PutFile(shared + (linkedLock ? "F.DAT" : "F.DAT.LCK"), "", 0600);
      std::unique_ptr<Disk> disk = MakeSystemDisk(shared);
      std::string message = MessageOf(step, *disk);
      if (linkedLock ? step.locks : step.onTheFile) {
        EXPECT_NE(message.find(shared + link + " is a symbolic link of user " +
                               std::to_string(nobody->uid) +
                               " in a directory that others may write in (mode 1777): not "
                               "followed"),
                  std::string::npos)
            << link << ", " << step.name << ": " << message;
        if (linkedLock) {
          EXPECT_EQ(message.rfind("cannot lock ", 0), 0u) << message;
        }
      } else {
        EXPECT_EQ(message, "(no error)") << link << ", " << step.name;
      }
      EXPECT_EQ(FileBytes(victim), "root's own") << link << ", " << step.name;
      EXPECT_EQ(ModeOf(victim), 0644u) << link << ", " << step.name;
      EXPECT_EQ(FileBytes(victimLock), "") << link << ", " << step.name;
      EXPECT_EQ(ModeOf(victimLock), 0640u) << link << ", " << step.name;
      EXPECT_TRUE(fs::is_symlink(shared + link)) << link << ", " << step.name;
    }
  }
}

// As root, in the same directory, user nobody makes each file, and each
// lock file, first, as a file of their own (a lock file holding what a dead
// writer's pointer would hold): every step that would write it is refused,
// so nothing of the board's goes into a stranger's file, and no pointer of
// theirs is followed. Reading their file is no harm.
TEST(SystemDiskSafety, FilesAStrangerMadeFirstAreNotWritten) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  TempDir root;
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  std::string shared = root.path() + "shared/";
  fs::create_directory(shared);
  ASSERT_TRUE(OpenToAll(shared, true));
  for (const std::string made : {"F.DAT", "F.DAT.LCK"}) {
    for (const Step& step : kSteps) {
      if (std::string(step.name) == "exists") continue;
      fs::remove(shared + "F.DAT");
      fs::remove(shared + "F.DAT.LCK");
      std::string path = shared + made;
      const char* at = path.c_str();
      ASSERT_TRUE(AsUser(*nobody, [at] {
        int fd = open(at, O_WRONLY | O_CREAT | O_EXCL, 0666);
        return fd >= 0 && write(fd, "theirs", 6) == 6 && close(fd) == 0;
      }));
      bool lockMade = made == "F.DAT.LCK";
      PutFile(shared + (lockMade ? "F.DAT" : "F.DAT.LCK"), "", 0600);
      std::unique_ptr<Disk> disk = MakeSystemDisk(shared);
      std::string message = MessageOf(step, *disk);
      bool writes = std::string(step.name) != "read" && std::string(step.name) != "read at";
      if (lockMade ? step.locks : step.onTheFile && writes) {
        EXPECT_NE(message.find(path + " is a file of user " + std::to_string(nobody->uid) +
                               " in a directory that others may write in (mode 1777): not "
                               "written"),
                  std::string::npos)
            << made << ", " << step.name << ": " << message;
      } else {
        EXPECT_EQ(message, "(no error)") << made << ", " << step.name;
      }
      EXPECT_EQ(FileBytes(path), "theirs") << made << ", " << step.name;
    }
  }
}

// A link the board's own users made (in a directory only they may write
// in) is the sysop's choice: written through, the link kept, and the file
// it leads to keeps its mode. A file replaced keeps its mode too; what the
// disk makes is the owner's only.
TEST(SystemDiskSafety, ALinkOfTheBoardsIsWrittenThroughAndNewFilesArePrivate) {
  TempDir root;
  fs::create_directory(root.path() + "shared");
  PutFile(root.path() + "shared/IGM.DAT", "one\r\n", 0644);
  fs::create_symlink(root.path() + "shared/IGM.DAT", root.path() + "IGM.DAT");
  std::unique_ptr<Disk> disk = MakeSystemDisk(root.path());
  disk->Replace("IGM.DAT", "one\r\ntwo\r\n");
  EXPECT_TRUE(fs::is_symlink(root.path() + "IGM.DAT"));
  EXPECT_EQ(FileBytes(root.path() + "shared/IGM.DAT"), "one\r\ntwo\r\n");
  EXPECT_EQ(ModeOf(root.path() + "shared/IGM.DAT"), 0644u);
  disk->RewriteLocked("IGM.DAT", [](const std::string& text) { return text + "three\r\n"; });
  EXPECT_TRUE(fs::is_symlink(root.path() + "IGM.DAT"));
  EXPECT_EQ(FileBytes(root.path() + "shared/IGM.DAT"), "one\r\ntwo\r\nthree\r\n");

  PutFile(root.path() + "TimeLeft.1", " 25 \r\n 0 \r\n", 0640);
  disk->Replace("TimeLeft.1", " 7 \r\n 0 \r\n");
  EXPECT_EQ(ModeOf(root.path() + "TimeLeft.1"), 0640u);

  disk->Append("MAIL.1", "x");
  disk->Replace("SALE.1", "x");
  disk->WriteAt("PLAYERS.DAT", 0, "x");
  disk->Touch("TOUCHED");
  disk->ReadLocked("FLIRT.1");
  disk->AppendPlaced("NEWS.TXT", "x", {"HANDED.1", [](int64_t) { return std::string("n"); }, {}});
  for (const char* made : {"MAIL.1", "MAIL.1.LCK", "SALE.1", "PLAYERS.DAT", "TOUCHED", "FLIRT.1",
                           "FLIRT.1.LCK", "NEWS.TXT", "NEWS.TXT.LCK", "HANDED.1"})
    EXPECT_EQ(ModeOf(root.path() + made), 0600u) << made;
}

}  // namespace
}  // namespace wmbls
