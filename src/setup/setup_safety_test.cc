// The installer and other users of the machine: directories they may write
// in, links they may plant where IGM.DAT and its lock file go, the modes of
// what an install makes, and an IGM.DAT far too long to be a list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "platform/disk.h"
#include "setup/igm_list.h"
#include "setup/installer.h"
#include "setup/setup_command.h"
#include "testing/platform/file_modes.h"
#include "testing/platform/other_user.h"
#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

const std::string kList = "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n";

struct Result {
  int status = -1;
  std::vector<std::string> out, err;
};

// A host of its own in a fresh directory: IGM.DAT of another module, the
// configuration naming the news file beside it, and a module directory.
class SetupSafety : public ::testing::Test {
 protected:
  SetupSafety() {
    fs::create_directories(host);
    fs::create_directories(module);
    chmod(root.path().c_str(), 0755);
    PutFile(host + "IGM.DAT", kList, 0644);
    PutFile(host + "QUORVEX.CFG",
            PadField("record one", 80) + PadField(host + "NEWS.TXT", 80) + std::string(320, ' '),
            0644);
    PutFile(host + "NEWS.TXT", "", 0644);
  }

  // `wmbls-setup <args>` as the command line runs it, on a disk of its own.
  Result Run(const std::vector<std::string>& args) {
    Result result;
    std::unique_ptr<Disk> disk = MakeSystemDisk(root.path());
    CommandOutput output{[&](const std::string& line) { result.out.push_back(line); },
                         [&](const std::string& line) { result.err.push_back(line); }};
    result.status = RunSetupCommand(*disk, args, "1", output);
    return result;
  }
  Result Install() { return Run({"install", host, module}); }

  TempDir root;
  std::string host = root.path() + "host/";
  std::string module = root.path() + "module/";
};

std::string Refused(const std::string& directory) {
  std::string bare = directory.substr(0, directory.size() - 1);
  return "cannot use the directory " + directory +
         ": other users may write in it (mode 0777) and so swap its files; chmod o-w " + bare +
         " mends it";
}

// A host, module or news directory others may write in is refused before
// anything is read or written, naming the directory and the chmod.
TEST_F(SetupSafety, ADirectoryOthersMayWriteInIsRefusedWithTheChmodThatMendsIt) {
  std::string news = root.path() + "news/";
  fs::create_directory(news);
  PutFile(host + "QUORVEX.CFG",
          PadField("record one", 80) + PadField(news + "NEWS.TXT", 80) + std::string(320, ' '),
          0644);
  for (const std::string& open : {host, module, news}) {
    ASSERT_TRUE(OpenToAll(open, false));
    Result installed = Install();
    EXPECT_EQ(installed.status, kCommandFailed) << open;
    EXPECT_EQ(installed.err,
              std::vector<std::string>{"wmbls-setup: " + Refused(open) + "; IGM.DAT is as it was"})
        << open;
    EXPECT_EQ(FileBytes(host + "IGM.DAT"), kList);
    EXPECT_FALSE(fs::exists(news + "NEWS.TXT"));
    if (open == host) {
      EXPECT_FALSE(fs::exists(host + "IGM.DAT.LCK"));
    }
    chmod(open.c_str(), 0755);
  }
  ASSERT_TRUE(OpenToAll(host, false));
  Result removed = Run({"remove", host});
  EXPECT_EQ(removed.err,
            std::vector<std::string>{"wmbls-setup: " + Refused(host) + "; IGM.DAT is as it was"});
  chmod(host.c_str(), 0755);
  EXPECT_EQ(Install().status, kCommandDone);
}

// The menu says the same on its error screen, the screens before it as
// they always are.
class SetupMenuSafety : public SetupTest {};

TEST_F(SetupMenuSafety, TheMenuShowsTheRefusalOnItsErrorScreen) {
  // Made without the installer's disk, which looks at a directory once.
  MakeDirectory("host");
  std::string host = root_.path() + "host/";
  std::ofstream(host + "IGM.DAT", std::ios::binary) << kList;
  ASSERT_TRUE(OpenToAll(host, false));
  Type("a");
  TypeLine(host);
  TypeLine("C:\\WMBLS\\");
  Type("Y");
  Platform platform = MakePlatform();
  std::string error = RunSetup(platform);
  chmod(host.c_str(), 0755);
  EXPECT_EQ(error, "Sysop: An error was encountered, most likely due to a mis-type path name.\n" +
                       Refused(host));
  EXPECT_EQ(Row(1), "Sysop: An error was encountered, most likely due to a mis-type path name.");
  EXPECT_EQ(FileBytes(host + "IGM.DAT"), kList);
}

// As root, with the host directory sticky and open to all, the user nobody
// links IGM.DAT, or its lock file, to a file of root's: the install and
// the removal are refused naming the link, and that file keeps its bytes
// and its mode.
TEST_F(SetupSafety, LinksAStrangerPlantsForTheListAreRefused) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  ASSERT_TRUE(OpenToAll(host, true));
  const std::string victim = root.path() + "victim";
  for (const std::string name : {"IGM.DAT", "IGM.DAT.LCK"}) {
    for (bool install : {true, false}) {
      PutFile(victim, "root's own\r\n", 0644);
      fs::remove(host + "IGM.DAT");
      fs::remove(host + "IGM.DAT.LCK");
      if (name == "IGM.DAT.LCK") PutFile(host + "IGM.DAT", kList, 0644);
      ASSERT_TRUE(PlantLink(*nobody, victim, host + name));
      Result result = install ? Install() : Run({"remove", host});
      EXPECT_EQ(result.status, kCommandFailed) << name;
      ASSERT_EQ(result.err.size(), 1u) << name;
      EXPECT_NE(result.err[0].find(host + name + " is a symbolic link of user " +
                                   std::to_string(nobody->uid) +
                                   " in a directory that others may write in (mode 1777): not "
                                   "followed"),
                std::string::npos)
          << result.err[0];
      EXPECT_EQ(FileBytes(victim), "root's own\r\n") << name;
      EXPECT_EQ(ModeOf(victim), 0644u) << name;
      EXPECT_TRUE(fs::is_symlink(host + name)) << name;
      EXPECT_EQ(FileBytes(host + "NEWS.TXT"), "") << name;
    }
  }
}

// A list the sysop keeps elsewhere and links in (a link of the board's
// own) is written through: the link stays, the list it leads to changes.
TEST_F(SetupSafety, ALinkedListOfTheBoardsIsWrittenThrough) {
  fs::create_directory(root.path() + "lists");
  PutFile(root.path() + "lists/IGM.DAT", kList, 0640);
  fs::remove(host + "IGM.DAT");
  fs::create_symlink(root.path() + "lists/IGM.DAT", host + "IGM.DAT");
  ASSERT_EQ(Install().status, kCommandDone);
  EXPECT_TRUE(fs::is_symlink(host + "IGM.DAT"));
  EXPECT_EQ(FileBytes(root.path() + "lists/IGM.DAT"), kList + JoinLines(ModuleEntry(module)));
  EXPECT_EQ(ModeOf(root.path() + "lists/IGM.DAT"), 0640u);
  ASSERT_EQ(Run({"remove", host}).status, kCommandDone);
  EXPECT_EQ(FileBytes(root.path() + "lists/IGM.DAT"), kList);
}

// What an install and a removal make is the sysop's only; the list keeps
// the mode it had.
TEST_F(SetupSafety, AnInstallMakesFilesForTheOwnerOnly) {
  fs::remove(host + "NEWS.TXT");
  ASSERT_EQ(Install().status, kCommandDone);
  ASSERT_EQ(Run({"remove", host}).status, kCommandDone);
  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(host)) made.push_back(entry.path().filename());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"IGM.DAT", "IGM.DAT.LCK", "NEWS.TXT", "NEWS.TXT.LCK",
                                            "QUORVEX.CFG"}));
  for (const char* name : {"IGM.DAT.LCK", "NEWS.TXT", "NEWS.TXT.LCK"})
    EXPECT_EQ(ModeOf(host + name), 0600u) << name;
  EXPECT_EQ(ModeOf(host + "IGM.DAT"), 0644u);
}

// A 300 MB IGM.DAT is no list of modules: refused, read no further than a
// list could reach, and left as it was.
TEST_F(SetupSafety, AHugeListIsRefusedWithoutBeingReadWhole) {
  const off_t huge = off_t{300} << 20;
  { std::ofstream(host + "IGM.DAT", std::ios::binary) << kList; }
  ASSERT_EQ(truncate((host + "IGM.DAT").c_str(), huge), 0);
  // In a child of its own, whose largest memory tells whether the file was
  // read whole.
  rusage before{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &before), 0);
  pid_t child = fork();
  if (child == 0) {
    Result result = Install();
    bool refused = result.status == kCommandFailed && result.err.size() == 1 &&
                   result.err[0] == "wmbls-setup: cannot read " + host +
                                        "IGM.DAT: it is longer than 1048576 bytes, which no list "
                                        "of modules is; IGM.DAT is as it was";
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LT(usage.ru_maxrss, before.ru_maxrss + 100 * 1024) << "kilobytes";
  EXPECT_EQ(fs::file_size(host + "IGM.DAT"), static_cast<uintmax_t>(huge));
  EXPECT_EQ(FileBytes(host + "NEWS.TXT"), "");
  // One of exactly the most a list holds is still one.
  std::ofstream(host + "IGM.DAT", std::ios::binary | std::ios::trunc)
      << kList << std::string(kLongestModuleList - kList.size() - 2, 'x') << "\r\n";
  EXPECT_EQ(Install().status, kCommandDone);
}

}  // namespace
}  // namespace wmbls
