// The patient listing: who is listed, in which order, and how the pages
// break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "gamedata/player_file.h"
#include "listings/listings.h"
#include "testing/gamedata/caller_rig.h"
#include "testing/terminal/shown_text.h"

namespace wmbls {
namespace {

const std::string kClear = "\x1b[2J\x1b[1;1H";
const std::string kSeparator = "`4" + std::string(74, '\xC4') + "\r\n";
const std::string kColumns =
    "`0   S  Name              Level   Experience    Alive?  Popular I.Q. Escs \r\n" + kSeparator;
const std::string kTitle = "\r\n" + kSeparator + "`!" + std::string(26, ' ') +
                           "QUORVEX: `@Cast of Crazies\r\n" + kSeparator + kColumns;

std::string PatientName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "P%04d", i);
  return name;
}

std::vector<std::string> PatientNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(PatientName(i));
  return names;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A host whose name list holds the players to list, and the caller Bobby,
// who is in the player file but not in the list.
struct Listing {
  HostFixture host;
  CallerRig run{host};

  void Write(std::vector<PlayerRecord> players, const std::vector<std::string>& lines) {
    players.insert(players.begin(), MakePlayer("Bobby", "M", 3));
    host.WritePlayers(players);
    host.WriteNameList(lines);
  }
  // Players P0001, P0002, ... with the given experience, in that order.
  void WritePatients(const std::vector<std::string>& experience) {
    std::vector<PlayerRecord> players;
    std::vector<std::string> lines;
    for (size_t i = 0; i < experience.size(); ++i) {
      std::string name = PatientName(static_cast<int>(i + 1));
      players.push_back(MakePlayer(name, "M", 1, "10", experience[i]));
      lines.push_back("user " + name + "~");
      lines.back() += name;
    }
    Write(players, lines);
  }
  void Show() {
    EnterShop(run);
    run.recorder.reads.clear();
    run.world.Caller(std::string(100, 'k'));  // a key for every page
    ShowPatientListing(run.visit.line, run.visit.files);
  }
  const std::string& Sent() const { return run.Sent(); }
  long PlayerFileReads() const {
    const std::vector<std::string>& reads = run.recorder.reads;
    return std::count_if(reads.begin(), reads.end(), [](const std::string& path) {
      return path.find("PLAYERS.DAT") != std::string::npos;
    });
  }
  // Those of `names` that were listed, in the order they were listed.
  std::vector<std::string> Order(const std::vector<std::string>& names) const {
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& name : names) {
      size_t at = Sent().find(name);
      if (at != std::string::npos) found.emplace_back(at, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> order;
    order.reserve(found.size());
    for (const auto& [at, name] : found) order.push_back(name);
    return order;
  }
};

TEST(PatientListing, AnEmptyListShowsTheTitleAndAKeyPrompt) {
  Listing listing;
  listing.host.Write(listing.host.dataDir + "NAMELIST.DAT", "");
  listing.Show();
  EXPECT_EQ(listing.Sent(),
            kClear + Ansi(kTitle + "\r\n\r\n" + kAnyKeyPrompt) + "k" + Ansi(kAfterAnyKey));
}

TEST(PatientListing, ARowShowsEveryColumn) {
  PlayerRecord rosa = MakePlayer("Rosa", "f", 5, "10", "1234");
  rosa.statusFlags = "          3        |";  // alive, three escapes
  rosa.moduleArea[17] = '7';                  // popularity
  rosa.moduleArea[19] = '4';                  // intelligence
  PlayerRecord coded = MakePlayer("`4Ro`2sa", "M", 12, "10", "99");
  coded.statusFlags = " X        0        |";  // dead, no escapes
  coded.moduleArea[17] = ' ';
  coded.moduleArea[19] = ' ';
  Listing listing;
  listing.Write({rosa, coded}, {"a~Rosa", "b~`4Ro`2sa"});
  listing.Show();
  std::string rosaRow =
      "`#   F  `$Rosa                `@5    1234          `%YES     `77       `74     `$3\r\n";
  // Two colour codes widen the name column to 24.
  std::string codedRow =
      "      `$`4Ro`2sa                `@12   99            `4NO      `7        `7      `90\r\n";
  EXPECT_NE(listing.Sent().find(Ansi(kColumns + rosaRow + codedRow)), std::string::npos);
}

TEST(PatientListing, TheOrderOfTheExchangeSort) {
  struct Case {
    std::vector<std::string> experience;
    std::vector<std::string> order;
  } cases[] = {
      {{"7"}, {"P0001"}},
      // By value, not by text.
      {{"999", "1200", "50", "1000000"}, {"P0004", "P0002", "P0001", "P0003"}},
      // Equals change places.
      {{"7", "7"}, {"P0002", "P0001"}},
      {{"7", "7", "7"}, {"P0003", "P0002", "P0001"}},
      // Rounded to whole numbers, halves to even: 2.5 and 2 are equal.
      {{"2.5", "2"}, {"P0002", "P0001"}},
      // Not a stable order: equals end up where the exchanges leave them.
      {{"3", "9", "3", "1", "9", "3", "0"},
       {"P0002", "P0005", "P0003", "P0006", "P0001", "P0004", "P0007"}},
  };
  for (const Case& c : cases) {
    Listing listing;
    listing.WritePatients(c.experience);
    listing.Show();
    EXPECT_EQ(listing.Order(PatientNames(static_cast<int>(c.experience.size()))), c.order)
        << c.experience.size() << " entries";
  }
}

TEST(PatientListing, AMissingPlayerIsSortedButNotShown) {
  // Four entries of equal experience: the one without a record still moves
  // the others when it takes part in the sort.
  std::vector<PlayerRecord> players;
  for (const char* name : {"Bea", "Cid", "Dee"})
    players.push_back(MakePlayer(name, "F", 1, "1", "0"));
  Listing listing;
  listing.Write(players, {"gone~Nobody", "b~Bea", "c~Cid", "d~Dee"});
  listing.Show();
  EXPECT_EQ(listing.Order({"Bea", "Cid", "Dee", "Nobody"}),
            (std::vector<std::string>{"Bea", "Dee", "Cid"}));
}

TEST(PatientListing, PagesHoldFifteenRowsThenTwenty) {
  struct Case {
    int players, pages;
  } cases[] = {{1, 1}, {15, 1}, {16, 2}, {35, 2}, {36, 3}};
  for (const Case& c : cases) {
    std::vector<std::string> experience;
    for (int i = 1; i <= c.players; ++i) experience.push_back(std::to_string(1000 - i));
    Listing listing;
    listing.WritePatients(experience);
    listing.Show();
    const std::string& sent = listing.Sent();
    std::string prompt = Ansi(kAnyKeyPrompt);
    EXPECT_EQ(Occurrences(sent, kClear), static_cast<size_t>(c.pages)) << c.players;
    EXPECT_EQ(Occurrences(sent, prompt), static_cast<size_t>(c.pages)) << c.players;
    EXPECT_EQ(Occurrences(sent, Ansi(kColumns)), static_cast<size_t>(c.pages)) << c.players;
    EXPECT_EQ(Occurrences(sent, "Cast of Crazies"), 1u);
    // Each later page starts on a cleared screen with the column header.
    for (size_t at = sent.find(kClear, 1); at != std::string::npos; at = sent.find(kClear, at + 1))
      EXPECT_EQ(sent.substr(at + kClear.size(), Ansi(kColumns).size()), Ansi(kColumns));
    // A page that ends full has its prompt after a line end; the listing
    // then closes with two more and no second prompt.
    size_t lastRow = sent.find(PatientName(c.players));
    std::string ending = sent.substr(sent.find("\r\n", lastRow) + 2);
    bool full = c.players == 15 || c.players == 35;
    std::string expected =
        full ? Ansi("\r\n" + kAnyKeyPrompt) + "k" + Ansi(kAfterAnyKey) + "\r\n\r\n"
             : "\r\n\r\n" + Ansi(kAnyKeyPrompt) + "k" + Ansi(kAfterAnyKey);
    EXPECT_EQ(ending, expected) << c.players;
  }
}

TEST(PatientListing, AMissingEntryDoesNotCountTowardsAPage) {
  Listing listing;
  listing.WritePatients(std::vector<std::string>(15, "10"));
  std::vector<std::string> lines;
  for (const std::string& name : PatientNames(15)) lines.push_back("u~" + name);
  lines.insert(lines.begin() + 3, "nobody~Ghost");
  lines.insert(lines.begin() + 5, "a line without a tilde");
  listing.host.WriteNameList(lines);
  listing.Show();
  EXPECT_EQ(Occurrences(listing.Sent(), kClear), 1u);
  EXPECT_EQ(Occurrences(listing.Sent(), Ansi(kAnyKeyPrompt)), 1u);
  EXPECT_EQ(listing.Sent().find("Ghost"), std::string::npos);
}

TEST(PatientListing, ANameListOfMoreThan999LinesIsListedWhole) {
  std::vector<std::string> experience;
  for (int i = 1; i <= 1200; ++i) experience.push_back(std::to_string(i));
  Listing listing;
  listing.WritePatients(experience);
  listing.Show();
  EXPECT_EQ(Occurrences(listing.Sent(), Ansi("      `$P")), 1200u);
  std::vector<std::string> names = PatientNames(1200);
  EXPECT_EQ(listing.Order(names), std::vector<std::string>(names.rbegin(), names.rend()));
  // The player file is read once to collect and show the first page (15
  // rows), then once for each later page: 59 of 20 rows and one of 5.
  EXPECT_EQ(listing.PlayerFileReads(), 1 + 60);
}

TEST(PatientListing, APageShowsThePlayersAsTheyAreWhenItBegins) {
  std::vector<std::string> experience;
  for (int i = 1; i <= 16; ++i) experience.push_back(std::to_string(1000 - i));
  Listing listing;
  listing.WritePatients(experience);
  EnterShop(listing.run);
  // While the caller reads the first page, P0016 reaches level 9 on another
  // node; the second page shows it.
  listing.run.world.Do([&listing] {
    HostFixture& host = listing.host;
    std::string file = host.Read(host.dataDir + "PLAYERS.DAT");
    PlayerRecord p16 = ParsePlayerRecord(host.PlayerBytes(17));
    p16.level = "9";
    file.replace(16 * kPlayerRecordLength, kPlayerRecordLength, PlayerRecordBytes(p16));
    host.Write(host.dataDir + "PLAYERS.DAT", file);
  });
  listing.run.world.Caller("k").Caller("k");
  ShowPatientListing(listing.run.visit.line, listing.run.visit.files);
  const std::string& sent = listing.Sent();
  size_t secondPage = sent.find(kClear, 1);
  ASSERT_NE(secondPage, std::string::npos);
  EXPECT_NE(sent.find(Ansi("`$P0016               `@9 ")), std::string::npos);
  EXPECT_GT(sent.find("P0016"), secondPage);
}

TEST(PatientListing, AnEmptyListDoesNotReadThePlayerFile) {
  Listing listing;
  listing.host.Write(listing.host.dataDir + "NAMELIST.DAT", "");
  listing.Show();
  EXPECT_EQ(listing.PlayerFileReads(), 0);
  EXPECT_NE(listing.Sent().find("Cast of Crazies"), std::string::npos);
}

// A missing name list is an error of the files, which names the file and
// no step (the main handler reports it, "Possible: Unknown."); nothing of
// the listing is shown.
TEST(PatientListing, AMissingNameListIsAnErrorNamingTheFile) {
  Listing listing;
  EnterShop(listing.run);
  CallerParts& visit = listing.run.visit;
  listing.run.disk->Remove(listing.host.dataDir + "NAMELIST.DAT");
  std::string what;
  try {
    ShowPatientListing(visit.line, visit.files);
  } catch (const FileError& error) {
    what = error.what();
  }
  EXPECT_EQ(what,
            "cannot open " + listing.host.dataDir + "NAMELIST.DAT: No such file or directory");
  EXPECT_EQ(listing.Sent().find("Cast of Crazies"), std::string::npos);
}

TEST(PatientListing, OfTwoRecordsWithOneNameTheFirstIsListed) {
  Listing listing;
  listing.Write({MakePlayer("Twin", "F", 4, "10", "300"), MakePlayer("TWIN", "M", 9, "10", "900")},
                {"t~twin", "b~Bobby"});
  listing.Show();
  // Sorted by the first record's experience (300 against Bobby's 500), and
  // shown with its values.
  EXPECT_EQ(listing.Order({"Bobby", "Twin"}), (std::vector<std::string>{"Bobby", "Twin"}));
  EXPECT_NE(listing.Sent().find(Ansi("`#   F  `$Twin                `@4    300 ")),
            std::string::npos);
  EXPECT_EQ(listing.Sent().find("TWIN"), std::string::npos);
}

}  // namespace
}  // namespace wmbls
