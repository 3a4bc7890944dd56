// Whole visits against damaged host and module files: every file the module
// reads is emptied, cut, filled with stray bytes, given absurd numbers and
// mutated at random, and each time the visit must end in order: RunVisit
// returns 0, the script does not run away, and no player's record but the
// caller's changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <string>
#include <vector>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "program/visit.h"
#include "shop/location_loop.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/host/shop_fixture.h"
#include "testing/platform/damaged_files.h"

namespace wmbls {
namespace {

enum class Dir { kHost, kData, kModule };

struct TargetFile {
  const char* name;
  Dir dir;
};

void PrintTo(const TargetFile& f, std::ostream* out) { *out << f.name; }

const TargetFile kTargets[] = {
    {"QUORVEX.CFG", Dir::kHost},    {"MODEM.CFG", Dir::kHost},    {"TimeLeft.0", Dir::kHost},
    {"PLAYERS.DAT", Dir::kData},    {"NAMELIST.DAT", Dir::kData}, {"STUFF.DAT", Dir::kData},
    {"FLIRT.1", Dir::kModule},      {"GLITCH.DAT", Dir::kModule}, {"INVENTS.DAT", Dir::kModule},
    {"WIMBLEST.ANS", Dir::kModule},
};

// Bobby (record 1) with intelligence and popularity 9, a gift and an
// invitation waiting for him, a survey, a list of inventions and a title
// screen.
void LayOutShop(HostFixture& host) {
  // The host configuration names the data directory from the host's own,
  // so that every fixture's configuration reads the same.
  std::string config;
  for (const char* record : {"QUORVEX HOST", "../data/NEWS.TXT", "r3", "r4", "r5", "../data/"})
    config += PadField(record, 80);
  host.Write(host.hostDir + "QUORVEX.CFG", config);
  PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
  bobby.moduleArea[static_cast<size_t>(ShopMarker::kPopularity) - 1] = '9';
  bobby.moduleArea[static_cast<size_t>(ShopMarker::kIntelligence) - 1] = '9';
  host.WritePlayers({bobby, MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7)});
  host.Write(host.moduleDir + "FLIRT.1",
             DeliveryText("2", "Alice", "1", "2", "`3A red rose from Alice`3.") +
                 DeliveryText("2", "Alice", "3", "G", "`3Alice invites you to her room."));
  host.Write(host.moduleDir + "GLITCH.DAT",
             "2\r\nWhat is blue?\r\nThe sky\r\nThe sea\r\nBoth\r\n"
             "What is two?\r\nOne and one\r\nA pair\r\nBoth\r\n");
  host.Write(host.moduleDir + "INVENTS.DAT",
             "3\r\nthe Self-Stirring Spoon\r\nSquare Bubbles\r\nthe Pocket Sundial\r\n");
  // A title screen drawn with the sequences the local screen interprets.
  host.Write(host.moduleDir + "WIMBLEST.ANS",
             "\x1b[2J\x1b[1;33;44m`9Welcome\x1b[0m to the shop\r\n\x1b[12;30H\x1b[5C`%Second"
             "\x1b[2A\x1b[3D line\x1b[40m\x1b[1m\r\n\x1b[24;80H\xDB\xB2\xB1\r\n");
}

std::string PathOf(const HostFixture& host, const TargetFile& f) {
  const std::string& dir = f.dir == Dir::kHost   ? host.hostDir
                           : f.dir == Dir::kData ? host.dataDir
                                                 : host.moduleDir;
  return dir + f.name;
}

// Every command of the shop once: the talk (two deliveries and the
// survey), the listing, the stats, the door, an invitation, a gift, out.
const std::vector<std::string> kScript = {"x", "E", "T", "1", "1",  "1", "1", "1", "1", "L",  "1",
                                          "V", "1", "E", "1", "G",  "Y", "a", "l", "i", "\r", "Y",
                                          "B", "a", "l", "i", "\r", "Y", "1", "Y", "1", "R",  "*"};

// Types the script with a pause of two seconds at the title and before
// the last key, so that the timer ticks on the way.
void TypeScript(VisitRun& run, KeyLog& keys) {
  for (size_t i = 0; i < kScript.size(); ++i) {
    if (i == 0 || i + 1 == kScript.size()) run.world.After(2);
    keys.Type(kScript[i]);
  }
}

// Which 240-byte records differ between two versions of the player file.
std::vector<size_t> ChangedRecords(const std::string& before, const std::string& after) {
  std::vector<size_t> changed;
  for (size_t r = 0; r * kPlayerRecordLength < before.size(); ++r) {
    size_t at = r * kPlayerRecordLength;
    if (before.compare(at, kPlayerRecordLength, after, at, kPlayerRecordLength) != 0)
      changed.push_back(r);
  }
  return changed;
}

// The visit is run on a thread of its own so that a loop that never waits
// is reported by name instead of stalling the whole test binary.
int RunGuarded(VisitRun& run, const std::string& label) {
  std::future<int> visit = std::async(std::launch::async, [&run] { return run.Run(); });
  if (visit.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "visit never ended: %s\n", label.c_str());
    std::abort();
  }
  return visit.get();
}

class BadFiles : public ::testing::TestWithParam<TargetFile> {};

TEST_P(BadFiles, EveryVisitEndsInOrderAndTouchesOnlyTheCallersRecord) {
  const TargetFile& target = GetParam();
  std::string good;
  {
    HostFixture host;
    LayOutShop(host);
    good = host.Read(PathOf(host, target));
  }
  ASSERT_FALSE(good.empty());
  uint32_t seed = 20261222;
  for (char c : std::string(target.name)) seed = seed * 31 + static_cast<uint8_t>(c);

  std::vector<DamagedFile> variants = DamagedVersions(good, seed);
  for (size_t v = 0; v < variants.size(); ++v) {
    const DamagedFile& variant = variants[v];
    SCOPED_TRACE(std::string(target.name) + ": " + variant.label);
    HostFixture host;
    LayOutShop(host);
    host.Write(PathOf(host, target), variant.bytes);
    std::string players = host.Read(host.dataDir + "PLAYERS.DAT");

    // Draws of 0 and of nearly 1 in turn: the survey's block and coin and
    // the door's invention come from either end.
    VisitRun run(host, v % 2 == 0 ? std::vector<double>{0.0} : std::vector<double>{0.0, 0.5, 0.99});
    KeyLog keys(run);
    TypeScript(run, keys);
    double start = run.world.clock.Monotonic();
    int status = 0;
    try {
      status = RunGuarded(run, std::string(target.name) + ": " + variant.label);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "escaped: " << error.what();
      continue;
    } catch (...) {
      ADD_FAILURE() << "something that is no exception escaped";
      continue;
    }
    EXPECT_EQ(status, 0);
    // The script needs about one wait a key; the idle time-out that ends a
    // visit whose keys went elsewhere adds about one a second for two
    // minutes, and an error report a few more.
    EXPECT_LT(run.world.waits, 400);
    EXPECT_LT(run.world.clock.Monotonic() - start, 200.0);

    std::string after = host.Read(host.dataDir + "PLAYERS.DAT");
    ASSERT_EQ(after.size(), players.size());
    std::vector<size_t> changed = ChangedRecords(players, after);
    ASSERT_LE(changed.size(), 1u);
    if (!changed.empty()) {
      std::string name = players.substr(changed[0] * kPlayerRecordLength, 15);
      EXPECT_EQ(FoldUpper(TrimTrailingBlanks(name)), FoldUpper(run.visit.label.callerName))
          << "record " << changed[0] + 1 << " is not the caller's";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, BadFiles, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetFile>& param) {
                           std::string name;
                           for (char c : std::string(param.param.name))
                             if (c != '.') name += c;
                           return name;
                         });

// The good files carry the script through every command, with either set
// of draws, so the damaged ones are read where the shop reads them.
TEST(BadFilesScript, TheGoodFilesReachEveryCommand) {
  for (const std::vector<double>& draws : {std::vector<double>{0.0}, {0.0, 0.5, 0.99}}) {
    HostFixture host;
    LayOutShop(host);
    VisitRun run(host, draws);
    KeyLog keys(run);
    TypeScript(run, keys);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.visit.line.localReport.empty());
    EXPECT_TRUE(run.world.ScriptDone());
    for (const char* shown :
         {"`3A red rose from Alice`3.", "`$  What is blue?", "QUORVEX: `@Cast of Crazies",
          "Quorvex: `!Your Stats", "and invent `3", "Okay... when Alice`9 talks to Glitch",
          "`@Glitch is only too happy to sell you the item."})
      EXPECT_TRUE(CallerSaw(run, shown)) << shown;
    EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.1"));  // both deliveries taken
    std::string news = host.Read(host.dataDir + "NEWS.TXT");
    EXPECT_NE(news.find("got laid by"), std::string::npos);
    EXPECT_NE(news.find("invented"), std::string::npos);
    // Four seconds of pauses: the timer ran meanwhile.
    EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), " 24 \r\n 56 \r\n");
    EXPECT_EQ(keys.LocationAt(kScript.size() - 1), PlaceName(ShopPlace::kOutside));
  }
}

}  // namespace
}  // namespace wmbls
