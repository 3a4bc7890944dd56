// The demo host that make_demo_host lays out from sample/, read the way the
// module reads it, and the summary it gives of a visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec/cp437.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "load/load_host.h"
#include "program/host_files.h"
#include "program/serial_startup.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/host/text_file_checks.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// The order of these four matters, since each later path may build on an earlier one and they are
// initialised from top to bottom. kSampleDir ends in a slash, so a file name is added to it
// directly; kSourceDir has none, as the generator takes it as an argument.
const std::string kSourceDir = WMBLS_SOURCE_DIR;
const std::string kSampleDir = kSourceDir + "/sample/";
const std::string kGenerator = std::string(WMBLS_BINARY_DIR) + "/make_demo_host";
const std::string kToUtf8 = std::string(WMBLS_BINARY_DIR) + "/cp437_to_utf8";

// ---------------------------------------------------------------------------
// The demo host's item tables.

TEST(DemoItemTables, LoadWithAllFourteenGroupsAndNothingLeftOver) {
  // The sizes add up to 170 items: 63 texts in groups 1 to 4 and 14, and 107 numbers in the nine
  // groups between. The reader is asked for items one after another and is told nothing of groups,
  // so these two tables alone say where a group ends and how its items are read.
  constexpr int kGroupSizes[14] = {13, 13, 13, 13, 12, 12, 12, 12, 12, 12, 12, 11, 12, 11};
  constexpr bool kTextGroup[14] = {true,  true,  true,  true,  false, false, false,
                                   false, false, false, false, false, false, true};
  ItemReader reader(FileBytes(kSampleDir + "STUFF.DAT"));
  for (int group = 0; group < 14; ++group) {
    for (int i = 0; i < kGroupSizes[group]; ++i) {
      // Stops the test before an item is read past the end, and names the first group that comes
      // up short.
      ASSERT_FALSE(reader.AtEnd()) << "group " << group + 1 << " ends at item " << i + 1;
      if (kTextGroup[group]) {
        std::string item = reader.NextText();
        EXPECT_FALSE(item.empty()) << "group " << group + 1 << " item " << i + 1;
        EXPECT_EQ(item.find('"'), std::string::npos) << item;
      } else {
        EXPECT_GT(reader.NextNumber(), 0) << "group " << group + 1 << " item " << i + 1;
      }
    }
  }
  // An item too many in an early group pushes the others along: with 14 items in group 1, the last
  // is read as the first of group 2, and at the end one item is left over.
  EXPECT_TRUE(reader.AtEnd()) << "items after group 14: an unquoted comma shifts the groups";

  // The same file once more, this time through the loader that a visit uses. The data directory is
  // turned to the sample before the load, so that the tables come from there and not from the
  // fixture's own data.
  HostFixture host;
  VisitRun run(host);
  run.visit.paths.hostDataDirectory = kSampleDir;
  run.visit.stuff = LoadStuffTables(run.visit.files);
  const StuffTables& t = run.visit.stuff;
  for (const auto* table : {&t.maxHitPointsByLevel, &t.priceByLevel, &t.experienceByLevel})
    for (int level = 2; level <= 12; ++level)
      EXPECT_GT((*table)[level], (*table)[level - 1]) << "level " << level;
}

// ---------------------------------------------------------------------------
// The host of make load, in a fixture's directories.

class LoadHostLayout : public ::testing::Test {
 protected:
  static constexpr int kNodes = 3;
  static constexpr int kPatients = 12;

  // Runs the generator in its load mode on the directory above the fixture's host/, found by
  // cutting those five characters off hostDir. The result is the status from std::system and not a
  // plain exit code, so callers compare it with 0 and nothing else. Both counts go in unquoted and
  // must be plain digits.
  int Generate(const std::string& nodes, const std::string& patients) const {
    std::string root = host.hostDir.substr(0, host.hostDir.size() - std::string("host/").size());
    std::string command = "'" + kGenerator + "' --load '" + root + "' '" + kSourceDir + "' " +
                          nodes + " " + patients + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  HostFixture host;
};

TEST_F(LoadHostLayout, EveryNodeStartsAVisitOfAListedPatient) {
  ASSERT_EQ(Generate(std::to_string(kNodes), std::to_string(kPatients)), 0);
  // The exact size shows that the file holds twelve whole records and nothing before, between or
  // after them.
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT").size(),
            static_cast<size_t>(kPatients * kPlayerRecordLength));
  for (int node = 1; node <= kNodes; ++node) {
    // A fresh visit for each node, so that no port, time or user name of the node before can make
    // this one pass. The node number is set first, as the start-up steps below are to work for
    // that node.
    VisitRun run(host);
    run.visit.label.node = static_cast<int16_t>(node);
    LoadHostConfig(run.visit);
    EXPECT_EQ(run.visit.paths.hostDataDirectory, host.dataDir) << "node " << node;
    OpenSerialLink(run.visit);
    EXPECT_EQ(run.visit.serial.commPort, 1) << "node " << node;
    ReadTimeLeft(run.visit);
    EXPECT_GT(run.visit.timer.minutesLeft, 0) << "node " << node;
    EXPECT_EQ(LookupGameName(run.visit.files, run.visit.label.bbsUserName, [] {}),
              LoadPatientName(node));
  }
  // With three nodes asked for, a file for node 4 would mean that the generator lays out more
  // nodes than it was told to.
  EXPECT_FALSE(host.Exists(host.hostDir + "QUORVEX." + std::to_string(kNodes + 1)));
}

// The load's callers type whole names: each must find its patient alone.
TEST_F(LoadHostLayout, PatientsAreAlikeAndNoNameIsPartOfAnother) {
  ASSERT_EQ(Generate(std::to_string(kNodes), std::to_string(kPatients)), 0);
  VisitRun run(host);
  LoadHostConfig(run.visit);
  std::string bytes = host.Read(host.dataDir + "PLAYERS.DAT");
  std::set<std::string> sexes;
  for (int r = 1; r <= kPatients; ++r) {
    // Records are numbered from 1 and lie end to end, so record r begins at (r - 1) times the
    // record length: record 1 at byte 0, record 3 after two whole records.
    PlayerRecord record = ParsePlayerRecord(std::string_view(bytes).substr(
        static_cast<size_t>(r - 1) * kPlayerRecordLength, kPlayerRecordLength));
    EXPECT_EQ(record.name, LoadPatientName(r));
    EXPECT_EQ(LoadPatientNumber(record.name), r);
    EXPECT_EQ(LookupGameName(run.visit.files, LoadUserName(r), [] {}), record.name);
    EXPECT_EQ(record.moneyOnHand, kLoadMoney);
    EXPECT_EQ(record.level, std::to_string(kLoadLevel));
    // Marker numbers count from 1 while moduleArea is indexed from 0, hence the - 1. The marker is
    // a single character, so the popularity must be 0 to 9 for the sum with '0' to be a digit.
    EXPECT_EQ(record.moduleArea[static_cast<size_t>(ShopMarker::kPopularity) - 1],
              '0' + kLoadPopularity);
    sexes.insert(record.sex);
    // Each of the 12 patients is held against the 11 others, which tests every pair in both
    // directions. A name found inside another, at its start or anywhere else, fails.
    for (int other = 1; other <= kPatients; ++other) {
      if (other != r) {
        EXPECT_EQ(LoadPatientName(other).find(record.name), std::string::npos);
      }
    }
  }
  EXPECT_EQ(sexes, (std::set<std::string>{"F", "M"}));
  // The first patient starts with no delivery and no mail waiting.
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.1"));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.1"));
}

TEST_F(LoadHostLayout, RefusesTooFewNodesOrPatients) {
  EXPECT_NE(Generate("0", "10"), 0);
  EXPECT_NE(Generate("2", "1"), 0);
  // Too many is refused as well as too few: here the nodes are fine and the number of patients is
  // what the generator must reject.
  EXPECT_NE(Generate("2", "10000"), 0);
}

// ---------------------------------------------------------------------------
// The demo host laid out by the generator, in a fixture's directories (its
// host/, data/ and module/ are the generator's).

class DemoHost : public ::testing::Test {
 protected:
  // Lays out a new demo host for each test, so a test may change the files freely. The root keeps
  // its final slash, which lets later code add "before/" or a file name to it. A failed assertion
  // here keeps the test body from running on a half-made host.
  void SetUp() override {
    root = host.hostDir.substr(0, host.hostDir.size() - std::string("host/").size());
    ASSERT_EQ(Generate({root, kSourceDir}), 0);
  }

  // Puts each argument in single quotes, so that a user name with a blank in it, such as Rex
  // Doyle, reaches the generator as one argument. An apostrophe in an argument would end the
  // quotes early, so none may be passed. Returns 0 when the generator succeeds; its output is
  // thrown away.
  static int Generate(const std::vector<std::string>& args) {
    std::string command = "'" + kGenerator + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // Cuts PLAYERS.DAT into pieces of one record each. If the file does not end on a record's edge,
  // the last piece is shorter and is still returned, so that the test of whole records can see it.
  std::vector<std::string> Records() {
    std::string bytes = host.Read(host.dataDir + "PLAYERS.DAT");
    std::vector<std::string> records;
    for (size_t at = 0; at < bytes.size(); at += kPlayerRecordLength)
      records.push_back(bytes.substr(at, kPlayerRecordLength));
    return records;
  }

  // Keeps the order of the file: the patient with record number n is at index n - 1, which is how
  // the tests below turn the numbers in deliveries into players.
  std::vector<PlayerRecord> Players() {
    std::vector<PlayerRecord> players;
    for (const std::string& record : Records()) players.push_back(ParsePlayerRecord(record));
    return players;
  }

  HostFixture host;
  std::string root;
};

TEST_F(DemoHost, PlayerRecordsAreWholeAndReadBackAsWritten) {
  std::vector<std::string> records = Records();
  ASSERT_GE(records.size(), 20u);
  for (size_t r = 0; r < records.size(); ++r) {
    ASSERT_EQ(records[r].size(), static_cast<size_t>(kPlayerRecordLength)) << "record " << r + 1;
    EXPECT_FALSE(IsEndMarker(records[r])) << "record " << r + 1;
    // Parsing and writing back must give the same bytes. Otherwise the first visit that saves a
    // patient would also alter parts of the record it never meant to touch.
    EXPECT_EQ(PlayerRecordBytes(ParsePlayerRecord(records[r])), records[r]) << "record " << r + 1;
  }
}

TEST_F(DemoHost, EveryNameInTheListHasARecord) {
  VisitRun run(host);
  LoadHostConfig(run.visit);
  std::vector<std::string> lines = SplitLines(host.Read(host.dataDir + "NAMELIST.DAT"));
  // One line per record, so a patient left out of the list shows up even though the loop below
  // only goes from the list to the records.
  EXPECT_EQ(lines.size(), Records().size());
  for (const std::string& line : lines) {
    // The user name is what stands before the tilde. It goes through the same two lookups as a
    // caller's: from user name to game name, then from game name to the record.
    std::string user = TrimBlanks(line.substr(0, line.find('~')));
    std::string name = LookupGameName(run.visit.files, user, [] {});
    ASSERT_FALSE(name.empty()) << line;
    std::optional<FoundPlayer> found = FindPlayer(run.visit.files, name);
    ASSERT_TRUE(found.has_value()) << line;
    EXPECT_EQ(found->record.name, name) << line;
  }
}

TEST_F(DemoHost, HoldsPatientsForEveryLevelAndEveryFeature) {
  std::vector<PlayerRecord> players = Players();
  std::set<int> levels;
  std::set<std::string> sexes;
  auto marker = [](const PlayerRecord& p, ShopMarker m) {
    return p.moduleArea[static_cast<size_t>(m) - 1];
  };
  bool popular = false, clever = false;
  // The start values give way to real ones: a patient with less than 1e12 replaces poorest, and
  // one with more money than their own gift price raises richest above 0.
  double richest = 0, poorest = 1e12, lowestPrice = 0;
  VisitRun run(host);
  LoadHostConfig(run.visit);
  run.visit.stuff = LoadStuffTables(run.visit.files);
  for (const PlayerRecord& p : players) {
    int level = static_cast<int>(ValueOf(p.level));
    levels.insert(level);
    sexes.insert(p.sex);
    popular |= marker(p, ShopMarker::kPopularity) == '9';
    clever |= marker(p, ShopMarker::kIntelligence) == '9';
    double money = ValueOf(p.moneyOnHand);
    // The clamp only keeps the index inside the table. A level of 0 or 13 is not hidden by it,
    // since the level went into the set unclamped and the comparison with 1 to 12 fails.
    double price = run.visit.stuff.priceByLevel[static_cast<size_t>(std::clamp(level, 1, 12))];
    if (money - price > richest) richest = money - price;
    if (money < poorest) {
      poorest = money;
      // The price is kept together with the money, so that the check below compares the poorest
      // patient with the price at that patient's own level and not with the lowest price of all.
      lowestPrice = price;
    }
  }
  EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(sexes, (std::set<std::string>{"F", "M"}));
  EXPECT_TRUE(popular) << "nobody can invite";
  EXPECT_TRUE(clever) << "nobody can use the spinning door";
  EXPECT_LT(poorest, lowestPrice) << "nobody is too broke to buy a gift";
  // Here richest is the money left after one gift at the patient's own price. If the poorest
  // patient were at level 7, where a gift costs 730, someone would need more than 73000 left over.
  EXPECT_GT(richest, 100 * lowestPrice) << "nobody is rich";
}

TEST_F(DemoHost, DeliveriesComeFromRealPatientsAndHoldAGiftAndAnInvitation) {
  std::vector<PlayerRecord> players = Players();
  std::set<std::string> kinds;
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(host.moduleDir)) {
    std::string file = entry.path().filename().string();
    if (!FoldUpper(file).starts_with("FLIRT.")) continue;
    ++files;
    // The recipient's record number follows the six characters of "FLIRT.", so FLIRT.16 is for
    // record 16. The range is asserted before the number is used as an index.
    int recipient = static_cast<int>(ValueOf(file.substr(6)));
    ASSERT_GE(recipient, 1) << file;
    ASSERT_LE(recipient, static_cast<int>(players.size())) << file;
    std::vector<std::string> lines = SplitLines(host.Read(entry.path().string()));
    ASSERT_EQ(lines.size() % 5, 0u) << file;
    std::set<std::string> fileKinds;
    // A delivery takes five lines: the sender's record number, the sender's name, the kind, the
    // item and the message. A file may hold several, one after another.
    for (size_t at = 0; at < lines.size(); at += 5) {
      int sender = static_cast<int>(ValueOf(lines[at]));
      ASSERT_GE(sender, 1) << file;
      ASSERT_LE(sender, static_cast<int>(players.size())) << file;
      EXPECT_NE(sender, recipient) << file;
      EXPECT_EQ(lines[at + 1], players[sender - 1].name) << file;
      const std::string& kind = lines[at + 2];
      const std::string& item = lines[at + 3];
      // Kind 3 is an invitation, with G as its item, and goes to the other sex. Among gifts, kind
      // 2 must go with the same sex and kind 1 with the other. Rex's rose for Wanda, M to F, is
      // thus kind 1.
      if (kind == "3") {
        EXPECT_EQ(item, "G") << file;
        EXPECT_NE(players[sender - 1].sex, players[recipient - 1].sex) << file;
      } else {
        EXPECT_TRUE(kind == "1" || kind == "2") << file << ": kind " << kind;
        EXPECT_TRUE(AllDigits(item, 1) && item >= "1" && item <= "4") << file << ": " << item;
        EXPECT_EQ(kind == "2", players[sender - 1].sex == players[recipient - 1].sex) << file;
      }
      // Five characters are enough to find the sender in the text: for Rex Glover the message must
      // contain "Rex G". Colour codes are taken off the name first.
      EXPECT_NE(lines[at + 4].find(PlainName(players[sender - 1].name).substr(0, 5)),
                std::string::npos)
          << file << ": the message should name the sender";
      fileKinds.insert(kind == "3" ? "invitation" : "gift");
    }
    // Counts only when one file holds both kinds. A gift for one patient and an invitation for
    // another leave the set empty, and the check at the end fails.
    if (fileKinds.size() == 2) kinds = fileKinds;
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(kinds.size(), 2u) << "no patient has both a gift and an invitation waiting";
}

TEST_F(DemoHost, LayingOutAgainGivesTheSameWorld) {
  // Maps each path to its contents, so comparing two snapshots finds files that were added,
  // removed or changed, whatever order the directories are listed in.
  auto snapshot = [this] {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {host.hostDir, host.dataDir, host.moduleDir})
      for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        files[entry.path().string()] = host.Read(entry.path().string());
    return files;
  };
  // The second run goes over the files of the first, so it also shows that the generator replaces
  // what it finds and does not append to it. Other tests here count on fixed record numbers and
  // amounts.
  std::map<std::string, std::string> first = snapshot();
  ASSERT_EQ(Generate({root, kSourceDir}), 0);
  EXPECT_EQ(snapshot(), first);
}

TEST_F(DemoHost, NodeFilesStartAVisitOnEachNode) {
  struct Case {
    int node;
    int port;
  } cases[] = {{0, 0}, {1, 1}};
  for (const Case& c : cases) {
    VisitRun run(host);
    run.visit.label.node = static_cast<int16_t>(c.node);
    LoadHostConfig(run.visit);
    EXPECT_EQ(run.visit.paths.hostDataDirectory, host.dataDir) << "node " << c.node;
    EXPECT_TRUE(fs::exists(run.visit.paths.newsFilePath)) << run.visit.paths.newsFilePath;
    OpenSerialLink(run.visit);
    EXPECT_EQ(run.visit.serial.commPort, c.port) << "node " << c.node;
    EXPECT_EQ(run.visit.serial.useFossil, 1) << "node " << c.node;
    ReadTimeLeft(run.visit);
    EXPECT_GT(run.visit.timer.minutesLeft, 0) << "node " << c.node;
    EXPECT_FALSE(LookupGameName(run.visit.files, run.visit.label.bbsUserName, [] {}).empty())
        << "node " << c.node;
  }
}

TEST_F(DemoHost, ACallerCanBeChosenByUserNameOnlyWhenListed) {
  std::vector<std::string> lines = SplitLines(host.Read(host.dataDir + "NAMELIST.DAT"));
  ASSERT_GE(lines.size(), 2u);
  // Takes the name in capitals, so that the generator and the game both have to find the user
  // whatever the case of the letters. The name the visit reads back must still be spelled as it
  // was given.
  std::string user = FoldUpper(lines[1].substr(0, lines[1].find('~')));
  std::string expectedName = NameAfterTilde(lines[1]);
  struct Case {
    std::string user;
    bool listed;
  } cases[] = {{user, true}, {"Nobody Atall", false}};
  for (const Case& c : cases) {
    // Read anew for each case: the listed user has changed the file by the time the unlisted one
    // is tried, and the refusal must leave that later state alone.
    std::string modemBefore = host.Read(host.hostDir + "MODEM.CFG");
    EXPECT_EQ(Generate({"--caller", root, "0", c.user}) == 0, c.listed) << c.user;
    VisitRun run(host);
    LoadHostConfig(run.visit);
    OpenSerialLink(run.visit);
    if (c.listed) {
      EXPECT_EQ(run.visit.label.bbsUserName, c.user);
      EXPECT_EQ(LookupGameName(run.visit.files, run.visit.label.bbsUserName, [] {}), expectedName);
    } else {
      EXPECT_EQ(host.Read(host.hostDir + "MODEM.CFG"), modemBefore);
    }
  }
}

TEST_F(DemoHost, AWholeLocalVisitOfTheFirstCallerEndsNormally) {
  VisitRun run(host);
  // The shortest visit there is here: x goes on from the title and * leaves.
  run.world.Key("x").Key("*");
  // A known text is put in place first, so that any difference afterwards shows that the visit
  // wrote the file.
  host.Write(host.hostDir + "TimeLeft.0", "30\r\n0\r\n");
  EXPECT_EQ(run.Run(), 0);
  // The message is put together only when the check fails, which means the report is not empty, so
  // front() has a line to return.
  EXPECT_TRUE(run.visit.line.localReport.empty())
      << run.visit.line.localReport.front() << " / " << run.visit.lastError;
  EXPECT_EQ(run.visit.caller.loaded, 1);
  EXPECT_NE(host.Read(host.hostDir + "TimeLeft.0"), "30\r\n0\r\n") << "time left not written";
}

// Rex Glover (record 3, M, level 7, 4200 on hand) buys a red rose for
// Wandering Wanda (record 16, F, popularity 1) on the local console of node
// 0; then Wanda calls on node 1 and accepts it at the counter.
TEST_F(DemoHost, AGiftBoughtOnOneNodeIsAcceptedOnTheOther) {
  constexpr int kRex = 3, kWanda = 16;
  const std::string kRose =
      "`3Glitch carefully hands you a red rose, left for you by Rex Glover`3.";
  std::vector<PlayerRecord> before = Players();
  ASSERT_EQ(PlainName(before[kRex - 1].name), "Rex Glover ");
  ASSERT_EQ(PlainName(before[kWanda - 1].name), "Wandering Wanda ");
  // Kept because Wanda's visit must add to the end of this mail and leave the earlier part as it
  // was.
  const std::string rexsMailBefore = host.Read(host.dataDir + "MAIL.3");
  auto marker = [](const PlayerRecord& p, ShopMarker m) {
    return p.moduleArea[static_cast<size_t>(m) - 1];
  };
  auto inside = [](const PlayerRecord& p) { return p.statusFlags[12] == '+'; };
  ASSERT_EQ(marker(before[kWanda - 1], ShopMarker::kPopularity), '1');
  ASSERT_EQ(before[kRex - 1].moneyOnHand, "4200");

  // Decides who calls on node 0, so it has to come before the visit is made. The user name is not
  // the game name: Rex Doyle plays as Rex Glover.
  ASSERT_EQ(Generate({"--caller", root, "0", "Rex Doyle"}), 0);
  host.Write(host.hostDir + "TimeLeft.0", "30\r\n0\r\n");  // rewritten on a normal leave
  {
    VisitRun run(host);
    // After the title and the way in, the keys spell the start of Wanda's name up to the return,
    // pick gift 2, the red rose, and leave. ScriptDone then shows that no key was left over, as
    // would happen if the visit had ended early.
    for (const char* key :
         {"x", "E", "B", "W", "a", "n", "d", "a", "\r", "Y", "2", "Y", "x", "R", "*"})
      run.world.Key(key);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.world.ScriptDone());
    EXPECT_TRUE(run.visit.line.localReport.empty()) << run.visit.lastError;
    EXPECT_NE(host.Read(host.hostDir + "TimeLeft.0"), "30\r\n0\r\n") << "time left not written";
  }
  std::vector<PlayerRecord> afterBuying = Players();
  const PlayerRecord& rex = afterBuying[kRex - 1];
  EXPECT_EQ(rex.moneyOnHand, "3470") << "4200 less the level 7 price of 730";
  EXPECT_EQ(marker(rex, ShopMarker::kGiftDayMark), '2') << "bought on the 22nd";
  EXPECT_EQ(marker(rex, ShopMarker::kGiftRunOtherSex), '1') << "a rose does not go on a run at 1";
  EXPECT_FALSE(inside(rex));
  // Buying does not touch the recipient's record. Until she calls, the gift exists only in the
  // delivery file and the hint in her mail.
  EXPECT_EQ(PlayerRecordBytes(afterBuying[kWanda - 1]), PlayerRecordBytes(before[kWanda - 1]));
  // The five lines of a delivery: Rex's record number 3, his name, kind 1 for a gift to the other
  // sex, item 2 and the message.
  EXPECT_EQ(host.Read(host.moduleDir + "FLIRT.16"),
            "3\r\nRex Glover\r\n1\r\n2\r\n" + kRose + "\r\n");
  EXPECT_EQ(host.Read(host.dataDir + "MAIL.16"),
            "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...\r\n"
            "    \r\n");

  // Rex's visit is over by now, its VisitRun gone with the block above, so Wanda finds only what
  // he left in the files.
  ASSERT_EQ(Generate({"--caller", root, "1", "Wanda Lee"}), 0);
  host.Write(host.hostDir + "TimeLeft.1", "30\r\n0\r\n");
  {
    VisitRun run(host);  // the random draws: the first question, no reward
    // Caller sends each key over the line, where Key in Rex's visit typed it at the local console.
    for (const char* key : {"x", "E", "T", "3", "1", "x", "2", "x", "R", "*"})
      run.world.Caller(key);
    EXPECT_EQ(run.Run("N1 #" + host.moduleDir), 0);
    EXPECT_TRUE(run.world.ScriptDone());
    EXPECT_TRUE(run.visit.line.localReport.empty()) << run.visit.lastError;
    EXPECT_EQ(run.visit.line.remote, 1);
    EXPECT_NE(host.Read(host.hostDir + "TimeLeft.1"), "30\r\n0\r\n") << "time left not written";
    EXPECT_NE(run.Sent().find(
                  ConvertColourCodes("`9You step up to the counter to talk to glitch.\r\n" + kRose +
                                     "\r\n\r\n"
                                     "`6  (`#1`6) `3Happily accept the gift\r\n"
                                     "`6  (`#2`6) `3Tell Glitch you don't want it\r\n"
                                     "\r\n"
                                     "`6    ---> `5"
                                     "31")),
              std::string::npos)
        << "the rose and the question, then 3 ignored and 1 taken";
  }
  std::vector<PlayerRecord> afterTalking = Players();
  const PlayerRecord& wanda = afterTalking[kWanda - 1];
  EXPECT_EQ(marker(wanda, ShopMarker::kPopularity), '2') << "one up from 1";
  EXPECT_EQ(marker(wanda, ShopMarker::kSurveyDayMark), '2');
  EXPECT_EQ(wanda.moneyOnHand, before[kWanda - 1].moneyOnHand);
  EXPECT_FALSE(inside(wanda));
  // Wanda's visit leaves the giver's record as it was; her thanks reach him by mail alone.
  EXPECT_EQ(PlayerRecordBytes(afterTalking[kRex - 1]), PlayerRecordBytes(rex));
  EXPECT_EQ(
      host.Read(host.dataDir + "MAIL.3"),
      rexsMailBefore + "`0Wandering Wanda`0 promptly put the rose you sent in water.\r\n\r\n");
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.16")) << "handed over, so removed";
}

// Tess Whitfield's visit to the demo host, made by hand: what a test
// changes after SetUp, the summary tells.
class VisitSummary : public DemoHost {
 protected:
  // The base lays out the host and sets root, so it runs first. The copy is then taken before a
  // test can change anything, and it holds only data/ and module/, the two directories the summary
  // is given to compare.
  void SetUp() override {
    DemoHost::SetUp();
    before = root + "before/";
    fs::create_directories(before);
    fs::copy(host.dataDir, before + "data", fs::copy_options::recursive);
    fs::copy(host.moduleDir, before + "module", fs::copy_options::recursive);
    LoadHostConfig(run.visit);
    name = LookupGameName(run.visit.files, kUser, [] {});
    ASSERT_FALSE(name.empty());
    std::optional<FoundPlayer> found = FindPlayer(run.visit.files, name);
    ASSERT_TRUE(found.has_value());
    // A copy in memory: a test edits its fields, and the file on disk stays as it was until
    // SaveCaller.
    caller = found->record;
  }
  void SaveCaller() { WritePlayer(run.visit.files, name, caller); }
  // Adds to the end of a file, or starts it if it is not there. The lines need their own line
  // ends, as nothing is put between the old text and the new.
  void AddLines(const std::string& path, const std::string& lines) {
    host.Write(path, host.Exists(path) ? host.Read(path) + lines : lines);
  }
  // Runs the generator's summary of the changes since the copy and returns what it printed. The
  // output goes beside the data and module directories, not into them, so it cannot count as a
  // change. The status is checked with EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  std::string Summary() {
    std::string out = root + "summary.txt";
    std::string command = "'" + kGenerator + "' --summary '" + before + "' '" + root + "' '" +
                          kUser + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return host.Read(out);
  }

  const std::string kUser = "tess whitfield";
  std::string before;  // the demo host as it was before the visit
  // Built before SetUp runs, when the demo host is not yet laid out. That is why SetUp, and not
  // this line, loads the configuration.
  VisitRun run{host};
  std::string name;
  PlayerRecord caller;
};

TEST_F(VisitSummary, ShowsWhatChanged) {
  std::string oldMoney = caller.moneyOnHand;
  caller.moneyOnHand = "77";
  SaveCaller();
  AddLines(host.dataDir + "MAIL.9", "`2Hello there\r\n");
  AddLines(run.visit.paths.newsFilePath, "`%Somebody`7 did something\r\n");

  std::string summary = Summary();
  EXPECT_NE(summary.find(oldMoney + "  ->  77"), std::string::npos) << summary;
  EXPECT_NE(summary.find(ConvertColourCodes("`2Hello there")), std::string::npos) << summary;
  EXPECT_NE(summary.find(ConvertColourCodes("`%Somebody`7 did something")), std::string::npos)
      << summary;
}

// A busy visit: money, experience and two markers changed, mail to two
// boxes (one line far wider than the screen), two news lines, one delivery
// handed over and one left. What changed comes first, and it all fits on
// 24 rows of 80 columns with the shell's prompt below it.
TEST_F(VisitSummary, OfABusyVisitFitsOnTheScreen) {
  caller.moneyOnHand = "4200";
  caller.experience = "2450";
  caller.moduleArea[static_cast<size_t>(ShopMarker::kPopularity) - 1] = '8';
  caller.moduleArea[static_cast<size_t>(ShopMarker::kGiftDayMark) - 1] = '2';
  SaveCaller();
  AddLines(host.dataDir + "MAIL.3",
           "`2" + std::string(70, 'w') + "`4" + std::string(70, 'W') + "\r\n");
  AddLines(host.dataDir + "MAIL.9", "`0Tessa Tumble`0 liked the rose.\r\n\r\n");
  AddLines(run.visit.paths.newsFilePath, "`%Tessa`7 had an idea.\r\n`%Tessa`7 invited Rex.\r\n");
  // Taking the file away stands for the deliveries in it being handed over, while the new FLIRT.3
  // stands for one left by the caller.
  std::filesystem::remove(host.moduleDir + "FLIRT.1");
  host.Write(host.moduleDir + "FLIRT.3", DeliveryText("1", "Tessa Tumble", "1", "2", "`2A rose"));

  std::string text = Summary();
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_FALSE(lines.empty());
  // Splitting a text that ends in a line feed gives an empty last piece. It is checked, to be sure
  // that the prompt starts on a row of its own, and then dropped so that it is not counted as a
  // row.
  EXPECT_EQ(lines.back(), "");  // the last line ends
  lines.pop_back();
  // Of the 24 rows one is kept for the prompt. The width is measured without the colour sequences,
  // which take no room on the screen.
  EXPECT_LE(lines.size(), 23u) << text;
  for (const std::string& line : lines) EXPECT_LE(VisibleText(line).size(), 80u) << line;

  // Where each part begins, in the order of the summary.
  std::vector<std::string> parts = {"  * Crazy Bucks on hand",
                                    "  * Experience",
                                    "  * Popularity",
                                    "  * Day of last gift",
                                    "    Unchanged: ",
                                    "  New mail:",
                                    "  New news:",
                                    "  Deliveries waiting with Glitch:"};
  size_t last = 0;
  for (const std::string& part : parts) {
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(part); });
    ASSERT_NE(at, lines.end()) << part << "\n" << text;
    size_t index = static_cast<size_t>(at - lines.begin());
    // Each part must begin on a later line than the one before. As last starts at 0, the first
    // part may not be on the very first line either: something has to stand above it.
    EXPECT_GT(index, last) << part;
    last = index;
  }
  EXPECT_NE(text.find("FLIRT.1 for "), std::string::npos) << text;
  EXPECT_NE(text.find(": 2 handed over, none waiting"), std::string::npos) << text;
  EXPECT_NE(text.find(": 1 new, 1 waiting"), std::string::npos) << text;
  // All 70 small letters and at least three capitals survive, 73 characters in view, so the line
  // is not cut much too early because the colour sequences were counted in its width.
  EXPECT_NE(text.find(ConvertColourCodes("`2" + std::string(70, 'w') + "`4WWW")),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// The caller's screen of a remote demo visit, on a UTF-8 terminal.

TEST(CallerScreen, HighCharactersBecomeUtf8AndTheRestPassesUnchanged) {
  TempDir dir;
  // A whole colour sequence at the front, which must come through byte for byte.
  std::string input = "\x1b[1;33;40m";
  std::string expected = input;
  for (int byte = 0; byte < 256; ++byte) {
    // A bare escape would join with the bytes after it into a sequence, so it is left out; the
    // colour sequence above covers that byte.
    if (byte == 0x1b) continue;
    input += static_cast<char>(byte);
    // Bytes below 128 stay single, control characters and the zero byte included. From 128 up each
    // becomes the UTF-8 form of its glyph: 0x80, a capital C with cedilla, turns into the two
    // bytes C3 87.
    expected += byte < 128 ? std::string(1, static_cast<char>(byte))
                           : Cp437Glyph(static_cast<uint8_t>(byte));
  }
  // The stream is a temporary, closed at the end of this statement, so the whole input is on disk
  // before the command reads it. Binary mode keeps the line feed and carriage return bytes as they
  // are.
  std::ofstream(dir.path() + "in", std::ios::binary) << input;
  std::string command = "'" + kToUtf8 + "' < '" + dir.path() + "in' > '" + dir.path() + "out'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(FileBytes(dir.path() + "out"), expected);
}

}  // namespace
}  // namespace wmbls
