// The module and other users of the machine: a directory they may write
// in is refused at the start, a link they plant where the module writes
// is refused and its target kept, and what a visit makes is the board's
// only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "program/visit.h"
#include "shop/commands.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/platform/file_modes.h"
#include "testing/platform/other_user.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

const std::string kRose = "`3Glitch carefully hands you a red rose, left for you by Alice`3.";
const std::string kInvitation = "`3Alice`3 invites you to a night of FUN in her room.";

// Every file under the fixture's directories, with its mode.
std::map<std::string, mode_t> FilesUnder(const std::string& root) {
  std::map<std::string, mode_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().string()] = ModeOf(entry.path().string());
  return files;
}

// The host's configuration with the news file somewhere else.
void NameTheNewsFile(HostFixture& host, const std::string& newsPath) {
  std::string config;
  for (const std::string& record : {std::string("QUORVEX HOST"), newsPath, std::string("r3"),
                                    std::string("r4"), std::string("r5"), host.dataDir})
    config += PadField(record, 80);
  host.Write(host.hostDir + "QUORVEX.CFG", config);
}

// Bobby buys Alice (record 2) a rose, under the visit's error handler.
void Sale(VisitRun& run) {
  EnterShop(run);
  run.shop.chosenPlayer = FindPlayer(run.visit.files, "Alice").value_or(FoundPlayer{});
  run.world.Caller("Y").Caller("x");
  run.RunRoutine([&] { BuyGift(run.shop, 2); });
}

// Bobby talks to Glitch, with a rose and an invitation from Alice waiting:
// he keeps the rose and goes to her room.
void Talk(VisitRun& run) {
  std::string deliveries = run.host.moduleDir + "FLIRT.1";
  if (!fs::is_symlink(deliveries))
    run.host.Write(deliveries, DeliveryText("2", "Alice", "1", "2", kRose) +
                                   DeliveryText("2", "Alice", "3", "G", kInvitation));
  EnterShop(run);
  run.world.Key("1").Key(" ").Key("1").Key(" ");
  run.RunRoutine([&] { VisitCounter(run.shop); });
}

// A whole visit: the title, outside, and out again.
void WholeVisit(VisitRun& run) {
  run.world.Caller("x").Caller("*");
  run.Run();
}

std::string Mends(const std::string& directory) {
  return ": other users may write in it (mode 0777) and so swap its files; chmod o-w " +
         directory.substr(0, directory.size() - 1) + " mends it";
}

// Each directory the visit uses, made writable by all, ends the visit at
// its start with the report naming it and the chmod that mends it; nothing
// is written anywhere.
TEST(SharedDirectories, EachDirectoryOthersMayWriteInIsRefusedAtTheStart) {
  struct Case {
    const char* which;
    std::string HostFixture::*directory;  // nullptr: the news file's own
    const char* cause;
  } cases[] = {
      {"host", &HostFixture::hostDir, "EL.CFG:"},
      {"data", &HostFixture::dataDir, "DATA directory not found... please run Install."},
      {"module", &HostFixture::moduleDir, "DATA directory not found... please run Install."},
      {"news", nullptr, "DATA directory not found... please run Install."},
  };
  for (const Case& c : cases) {
    HostFixture host;
    std::string news = host.RootDir() + "news/";
    fs::create_directory(news);
    NameTheNewsFile(host, news + "NEWS.TXT");
    std::string directory = c.directory != nullptr ? host.*c.directory : news;
    std::map<std::string, mode_t> before = FilesUnder(host.RootDir());
    std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
    ASSERT_TRUE(OpenToAll(directory, false));
    VisitRun run(host);
    WholeVisit(run);
    chmod(directory.c_str(), 0700);
    EXPECT_EQ(
        run.visit.line.localReport,
        (std::vector<std::string>{"Error Encountered:", std::string("Possible: ") + c.cause,
                                  "cannot use the directory " + directory + Mends(directory)}))
        << c.which;
    EXPECT_EQ(FilesUnder(host.RootDir()), before) << c.which;
    EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players) << c.which;
    EXPECT_EQ(run.recorder.writes, std::vector<std::string>{}) << c.which;
  }
}

// As root, with each directory sticky and open to all (as /tmp is), the
// user nobody plants one file the module writes, or its lock file, as a
// link to a file of root's. The step that would write it is refused with
// the link named on the sysop's screen, and the file it leads to keeps its
// bytes and its mode.
TEST(SharedDirectories, LinksAStrangerPlantsAreRefusedAndTheirTargetsKept) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  struct Case {
    const char* link;
    std::string HostFixture::*directory;
    std::function<void(VisitRun&)> step;
  } cases[] = {
      {"INSIDE.1.LCK", &HostFixture::moduleDir, WholeVisit},
      {"TimeLeft.0", &HostFixture::hostDir, WholeVisit},
      {"SALE.1", &HostFixture::moduleDir, Sale},
      {"FLIRT.2", &HostFixture::moduleDir, Sale},
      {"FLIRT.2.LCK", &HostFixture::moduleDir, Sale},
      {"MAIL.2", &HostFixture::dataDir, Sale},
      {"MAIL.2.LCK", &HostFixture::dataDir, Sale},
      {"FLIRT.1", &HostFixture::moduleDir, Talk},
      {"FLIRT.1.LCK", &HostFixture::moduleDir, Talk},
      {"HANDED.1", &HostFixture::moduleDir, Talk},
      {"NEWS.TXT", &HostFixture::dataDir, Talk},
      {"NEWS.TXT.LCK", &HostFixture::dataDir, Talk},
  };
  for (const Case& c : cases) {
    HostFixture host;
    ASSERT_EQ(chmod(host.RootDir().c_str(), 0755), 0);
    std::string directory = host.*c.directory;
    ASSERT_TRUE(OpenToAll(directory, true));
    const std::string victim = host.RootDir() + "victim";
    PutFile(victim, "root's own\r\n", 0644);
    std::string link = directory + c.link;
    fs::remove(link);
    ASSERT_TRUE(PlantLink(*nobody, victim, link)) << c.link;
    VisitRun run(host);
    c.step(run);
    std::string refusal = link + " is a symbolic link of user " + std::to_string(nobody->uid) +
                          " in a directory that others may write in (mode 1777): not followed";
    const std::vector<std::string>& report = run.visit.line.localReport;
    EXPECT_TRUE(std::any_of(
        report.begin(), report.end(),
        [&](const std::string& line) { return line.find(refusal) != std::string::npos; }))
        << c.link << ": " << ::testing::PrintToString(report);
    EXPECT_EQ(FileBytes(victim), "root's own\r\n") << c.link;
    EXPECT_EQ(ModeOf(victim), 0644u) << c.link;
    EXPECT_TRUE(fs::is_symlink(link)) << c.link;
  }
}

// Every file a whole visit, a sale and a talk make is the owner's only, or
// the board group's in directories of that group; what was there keeps
// its mode.
TEST(SharedDirectories, WhatAVisitASaleAndATalkMakeIsTheBoardsOnly) {
  for (bool groupShared : {false, true}) {
    HostFixture host;
    if (groupShared) {
      for (const std::string& directory : {host.hostDir, host.dataDir, host.moduleDir}) {
        ASSERT_EQ(chmod(directory.c_str(), 0770), 0);
        ASSERT_EQ(chown(directory.c_str(), static_cast<uid_t>(-1), getegid()), 0);
      }
    }
    std::map<std::string, mode_t> before = FilesUnder(host.RootDir());
    {
      VisitRun visit(host);
      WholeVisit(visit);
      ASSERT_EQ(visit.visit.line.localReport, std::vector<std::string>{});
    }
    {
      VisitRun talk(host);
      Talk(talk);
      ASSERT_EQ(talk.visit.line.localReport, std::vector<std::string>{});
    }
    {
      VisitRun sale(host);
      Sale(sale);
      ASSERT_EQ(sale.visit.line.localReport, std::vector<std::string>{});
    }
    std::map<std::string, mode_t> after = FilesUnder(host.RootDir());
    std::vector<std::string> made;
    mode_t wanted = groupShared ? 0660 : 0600;
    for (const auto& [path, mode] : after) {
      auto was = before.find(path);
      if (was == before.end()) {
        made.push_back(path.substr(host.RootDir().size()));
        EXPECT_EQ(mode, wanted) << path;
      } else {
        EXPECT_EQ(mode, was->second) << path;
      }
    }
    EXPECT_EQ(made,
              (std::vector<std::string>{"data/MAIL.2", "data/MAIL.2.LCK", "data/NEWS.TXT",
                                        "data/NEWS.TXT.LCK", "module/FLIRT.1.LCK", "module/FLIRT.2",
                                        "module/FLIRT.2.LCK", "module/INSIDE.1.LCK"}));
  }
}

}  // namespace
}  // namespace wmbls
