/*
 * Checks the search, reading, rewriting and saving of player records against a file in the
 * fixture's data directory. Most tests lay down whole records with WriteFile, act through the
 * visit's files, and then compare the fields read, the raw bytes of the file or the list of writes
 * the recorder kept. Offsets given to substr count from 0, while the columns given to Patch count
 * from 1, so offset 15 and column 16 are the same byte.
 */
#include "gamedata/player_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "common/text.h"
#include "testing/gamedata/caller_rig.h"

namespace wmbls {
namespace {

// A record as the host writes it, byte by byte, with host data in every
// field the module only carries through.
std::string HostRecord(const std::string& name) {
  std::string area;
  // Bytes above 127 are mixed with letters, so a module area that is not carried byte for byte
  // shows up in the comparisons.
  for (int i = 0; i < 128; ++i) area += static_cast<char>(i % 3 == 0 ? 0xB0 + i % 7 : 'a' + i % 26);
  // The pieces add up to 240 bytes: 110 for the name and the fields after it, 128 for the area and
  // 2 at the end. Each must keep its width, as the columns used in the tests depend on it.
  return PadField(name, 15) + "1234    " + "250     " + "m" + "x3 3" + "  a b c d e 3 f g hX" +
         "B" + "c" + "40      " + "500     " + "05" + "e77 -- x  " + "3 " + "2" + "e9 " +
         "Grumbles  " + "5       " + area + "ZZ";
}

// `bytes` with `text` put in from the 1-based column on.
std::string Patch(std::string bytes, size_t column, const std::string& text) {
  // Overwrites as many bytes as `text` has, so the record keeps its length as long as the text
  // ends inside it.
  return bytes.replace(column - 1, text.size(), text);
}

// Gives each test its own host files and a caller rig whose visit looks for the player file where
// Path() puts it.
class PlayerFile : public ::testing::Test {
 protected:
  PlayerFile() : run(host) { run.visit.paths.hostDataDirectory = host.dataDir; }

  std::string Path() const { return host.dataDir + "PLAYERS.DAT"; }
  void WriteFile(const std::vector<std::string>& records) {
    std::string data;
    for (const std::string& record : records) data += record;
    // Written by the host and not through the recorded disk, so run.recorder.writes holds only
    // what the code under test writes.
    host.Write(Path(), data);
  }
  std::string File() const { return host.Read(Path()); }
  CallerParts& visit() { return run.visit; }
  // What FindPlayer gives for `name`; not found, an empty record numbered 0.
  FoundPlayer Find(const std::string& name) {
    return FindPlayer(visit().files, name).value_or(FoundPlayer{});
  }
  // The write of record r as the disk records it.
  std::string RecordWrite(int r) const {
    // The offset counts from 0 and the record from 1: record 2 is expected as "@240+240", 240
    // bytes at offset 240.
    return "WriteAt " + Path() + "@" + std::to_string((r - 1) * 240) + "+240";
  }

  // Must stay declared before run: members are built in this order, and run takes host in its
  // constructor.
  HostFixture host;
  CallerRig run;
};

// Part of a name is not enough ("Bob"), a blank before or after the wanted name counts, and the
// two characters in front of Carl belong to the name, so "Carl" alone is not found.
TEST_F(PlayerFile, NamesMatchWithLettersFoldedAndBlanksSignificant) {
  WriteFile({HostRecord("Bobby"), HostRecord("ALICE"), HostRecord("`4Carl")});
  struct Case {
    std::string wanted;
    int record;  // 0: not found
    std::string fileName;
  } cases[] = {
      {"Bobby", 1, "Bobby"}, {"bobby", 1, "Bobby"}, {"BOBBY", 1, "Bobby"}, {"Bobby ", 0, ""},
      {" Bobby", 0, ""},     {"Bob", 0, ""},        {"alice", 2, "ALICE"}, {"`4carl", 3, "`4Carl"},
      {"Carl", 0, ""},       {"", 0, ""},
  };
  for (const Case& c : cases) {
    FoundPlayer found = Find(c.wanted);
    EXPECT_EQ(found.record.name, c.fileName) << "[" << c.wanted << "]";
    EXPECT_EQ(found.recordNumber, c.record) << "[" << c.wanted << "]";
  }
}

TEST_F(PlayerFile, FoundRecordHoldsEveryFieldAsRead) {
  WriteFile({HostRecord("Bobby")});
  FoundPlayer found = Find("BOBBY");
  const PlayerRecord& p = found.record;
  EXPECT_EQ(p.name, "Bobby");
  EXPECT_EQ(p.moneyOnHand, "1234");
  EXPECT_EQ(p.moneyStashed, "250");
  // Still in lower case: the letter is folded when the caller's copy is taken, not when the record
  // is read.
  EXPECT_EQ(p.sex, "m");
  EXPECT_EQ(p.extra33, "x3 3");
  EXPECT_EQ(p.statusFlags, "  a b c d e 3 f g hX");
  EXPECT_EQ(p.weapon, "B");
  EXPECT_EQ(p.defense, "c");
  EXPECT_EQ(p.hitPoints, "40");
  EXPECT_EQ(p.experience, "500");
  // Fields stay text at this point, so the leading zero is kept.
  EXPECT_EQ(p.level, "05");
  // The two blanks that fill the field to ten columns are cut; those inside it stay.
  EXPECT_EQ(p.extra77, "e77 -- x");
  EXPECT_EQ(p.closetFights, "3");
  EXPECT_EQ(p.playerFights, "2");
  EXPECT_EQ(p.extra90, "e9");
  EXPECT_EQ(p.doorGuardName, "Grumbles");
  EXPECT_EQ(p.doorGuardValue, "5");
  // The area starts after the 110 bytes of the other fields and must come back whole.
  EXPECT_EQ(p.moduleArea, HostRecord("Bobby").substr(110, 128));
}

TEST_F(PlayerFile, AFailedSearchFindsNothing) {
  WriteFile({HostRecord("Bobby"), Patch(HostRecord("Alice"), 32, "F")});
  // A hit comes first, so the empty answer below is due to the name and not to a file that could
  // not be searched.
  EXPECT_EQ(Find("Alice").recordNumber, 2);
  EXPECT_FALSE(FindPlayer(visit().files, "Nobody").has_value());
}

TEST_F(PlayerFile, EndMarkersStopSearchesAndRewrites) {
  // The values sit on both sides of each limit: 31 and 129 end the file, while 32 and 128 are
  // ordinary first characters.
  struct Case {
    int firstByte;
    bool endsTheFile;
  } cases[] = {{0, true},   {1, true},   {31, true},   {129, true},
               {255, true}, {32, false}, {127, false}, {128, false}};
  for (const Case& c : cases) {
    std::string marker =
        Patch(HostRecord("XMarker"), 1, std::string(1, static_cast<char>(c.firstByte)));
    WriteFile({HostRecord("Bobby"), marker, HostRecord("Carl")});
    std::string before = File();

    EXPECT_EQ(Find("Bobby").recordNumber, 1) << c.firstByte;
    FoundPlayer carl = Find("Carl");
    EXPECT_EQ(carl.record.name, c.endsTheFile ? "" : "Carl") << c.firstByte;
    EXPECT_EQ(carl.recordNumber, c.endsTheFile ? 0 : 3) << c.firstByte;

    // Carl stands behind the marker, so the rewrite has to stop there as the search does.
    WritePlayer(visit().files, "Carl", MakePlayer("Carl", "F", 9));
    if (c.endsTheFile) {
      EXPECT_EQ(File(), before) << c.firstByte;
    } else {
      // The first 480 bytes are the two records before Carl's, which the rewrite must leave alone.
      EXPECT_EQ(File().substr(0, 480), before.substr(0, 480)) << c.firstByte;
      EXPECT_EQ(host.PlayerBytes(3), PlayerRecordBytes(MakePlayer("Carl", "F", 9))) << c.firstByte;
    }
  }
}

TEST_F(PlayerFile, AnEndMarkerThatMatchesIsNotFound) {
  std::string odd = Patch(HostRecord("\x81Odd"), 16, "777     ");
  WriteFile({HostRecord("Bobby"), odd, HostRecord("Carl")});
  // The wanted name equals the record's once folded, so only the marker test can make this search
  // come back empty.
  EXPECT_FALSE(FindPlayer(visit().files, "\x81odd").has_value());
}

// A rewrite tests the name before the end marker: the matching record is
// written, though no search would find it.
TEST_F(PlayerFile, AnEndMarkerThatMatchesIsRewritten) {
  WriteFile({HostRecord("Bobby"), HostRecord("\x81Odd"), HostRecord("Carl")});
  std::string before = File();
  WritePlayer(visit().files, "\x81odd", MakePlayer("\x81Odd", "F", 9));
  EXPECT_EQ(run.recorder.writes, std::vector<std::string>{RecordWrite(2)});
  EXPECT_EQ(host.PlayerBytes(2), PlayerRecordBytes(MakePlayer("\x81Odd", "F", 9)));
  // Leaves out bytes 240 to 479, the record rewritten, and compares all the rest.
  EXPECT_EQ(File().substr(0, 240) + File().substr(480), before.substr(0, 240) + before.substr(480));
}

TEST_F(PlayerFile, TheFirstOfTwoEqualNamesIsFoundAndRewritten) {
  // The two namesakes differ in their money, 1 and 2, which tells them apart when one is found.
  std::string second = Patch(HostRecord("TWIN"), 16, "2       ");
  WriteFile({HostRecord("Bobby"), Patch(HostRecord("Twin"), 16, "1       "), second});
  FoundPlayer twin = Find("twin");
  EXPECT_EQ(twin.recordNumber, 2);
  EXPECT_EQ(twin.record.moneyOnHand, "1");

  PlayerRecord values = MakePlayer("Twin", "F", 4, "99");
  WritePlayer(visit().files, "tWIN", values);
  EXPECT_EQ(run.recorder.writes, std::vector<std::string>{RecordWrite(2)});
  EXPECT_EQ(host.PlayerBytes(2), PlayerRecordBytes(values));
  // The rewrite stops at its first match, so the later namesake keeps its bytes.
  EXPECT_EQ(host.PlayerBytes(3), second);
}

// The value decides whether a field counts, but the text is what is kept: " 7" comes back with its
// leading blank and not as "7". Text without a number, such as "x ", has no value above 0 and
// reads as "0".
TEST_F(PlayerFile, FightsNotAboveZeroReadAsZero) {
  struct Case {
    std::string closet, closetRead;
    std::string player, playerRead;
  } cases[] = {
      {"-3", "0", " ", "0"}, {"  ", "0", "5", "5"},  {"x ", "0", "a", "0"},
      {"5 ", "5", "-", "0"}, {"12", "12", "0", "0"}, {" 7", " 7", "9", "9"},
  };
  std::vector<std::string> records;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string record = Patch(HostRecord("F" + std::to_string(i)), 87, cases[i].closet);
    // Column 87 holds the closet fights in two characters and column 89 the player fights in one,
    // so each record tries two cases at once.
    records.push_back(Patch(record, 89, cases[i].player));
  }
  WriteFile(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    FoundPlayer found = Find("F" + std::to_string(i));
    EXPECT_EQ(found.record.closetFights, cases[i].closetRead) << cases[i].closet;
    EXPECT_EQ(found.record.playerFights, cases[i].playerRead) << cases[i].player;
  }
}

TEST_F(PlayerFile, AMissingFileIsCreatedEmptyAndNothingIsFound) {
  std::filesystem::remove(Path());
  EXPECT_FALSE(FindPlayer(visit().files, "Bobby").has_value());
  ASSERT_TRUE(host.Exists(Path()));
  EXPECT_EQ(File(), "");

  // Removed again because the search above has just created it; a rewrite must create the file
  // too, yet add no record to it.
  std::filesystem::remove(Path());
  WritePlayer(visit().files, "Bobby", MakePlayer("Bobby", "M", 3));
  ASSERT_TRUE(host.Exists(Path()));
  EXPECT_EQ(File(), "");
}

TEST_F(PlayerFile, APieceShorterThanARecordIsNeverMatchedNorWritten) {
  // At 15 bytes the piece holds the full name column, and at 239 it lacks a single byte. Neither
  // makes a whole record, so the name in it is never compared.
  for (size_t length : {1u, 15u, 239u}) {
    WriteFile({HostRecord("Bobby"), HostRecord("Carl").substr(0, length)});
    std::string before = File();
    EXPECT_FALSE(FindPlayer(visit().files, "Carl").has_value()) << length;
    run.recorder.writes.clear();
    WritePlayer(visit().files, "Carl", MakePlayer("Carl", "M", 3));
    EXPECT_TRUE(run.recorder.writes.empty()) << length;
    EXPECT_EQ(File(), before) << length;
  }
}

TEST_F(PlayerFile, ANameNotInTheFileIsNotWritten) {
  WriteFile({HostRecord("Bobby")});
  std::string before = File();
  // "Bobb" is only the start of the stored name. The names are compared whole, and a name that is
  // missing is not appended.
  WritePlayer(visit().files, "Bobb", MakePlayer("Bobb", "M", 3));
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_EQ(File(), before);
}

TEST_F(PlayerFile, RecordsKeepTheirColumnsWhateverTheValuesHold) {
  PlayerRecord r = MakePlayer("A Name Far Too Long", "Male", 1234);
  r.moneyStashed = "1234567890";
  r.statusFlags = std::string(25, 's');
  r.hitPoints = "123456789";
  r.moduleArea = std::string(200, 'm');
  std::string bytes = PlayerRecordBytes(r);
  ASSERT_EQ(bytes.size(), 240u);
  EXPECT_EQ(bytes.substr(0, 15), "A Name Far Too ");
  // Cut at its eight columns and not capped: only the money on hand and the experience are held at
  // a largest value.
  EXPECT_EQ(bytes.substr(23, 8), "12345678");
  EXPECT_EQ(bytes.substr(31, 1), "M");
  // Of the 25 flags 19 remain, because the bar takes the last of the twenty columns.
  EXPECT_EQ(bytes.substr(36, 20), std::string(19, 's') + "|");
  EXPECT_EQ(bytes.substr(58, 8), "12345678");
  EXPECT_EQ(bytes.substr(74, 2), "12");
  // The area is added at its full 200 characters and cut when the record is brought to 238 bytes,
  // so the two closing blanks survive.
  EXPECT_EQ(bytes.substr(110), std::string(128, 'm') + "  ");

  r.moduleArea.clear();
  r.statusFlags.clear();
  bytes = PlayerRecordBytes(r);
  ASSERT_EQ(bytes.size(), 240u);
  EXPECT_EQ(bytes.substr(36, 20), std::string(19, ' ') + "|");
  // An empty area adds nothing by itself; its 128 columns are filled together with the end of the
  // record, which gives 130 blanks.
  EXPECT_EQ(bytes.substr(110), std::string(130, ' '));
}

TEST_F(PlayerFile, MoneyAndExperienceTooLongForTheirColumnsAreCapped) {
  // Only texts longer than eight characters are changed. "1234.5678" has nine and is rounded to
  // 1235, "99999999.7" would round up to nine digits and is held at the largest value, and 400
  // nines, more than a double can hold, end there as well.
  struct Case {
    std::string value, written;
  } cases[] = {
      {"12345678", "12345678"},
      {"123456789", "99999999"},
      {"-12345678", "-9999999"},
      {"99999999.7", "99999999"},
      {"1234.5678", "1235    "},
      {"-9999999", "-9999999"},
      {std::string(400, '9'), "99999999"},
  };
  for (const Case& c : cases) {
    PlayerRecord r = MakePlayer("Bobby", "M", 3, c.value, c.value);
    std::string bytes = PlayerRecordBytes(r);
    ASSERT_EQ(bytes.size(), 240u) << c.value;
    EXPECT_EQ(bytes.substr(15, 8), c.written) << c.value;
    EXPECT_EQ(bytes.substr(66, 8), c.written) << c.value;
    // The fields after them stay in their columns.
    EXPECT_EQ(bytes.substr(23, 8), "250     ") << c.value;
    // The level follows the experience directly, so a value one character too long would push it
    // out of place.
    EXPECT_EQ(bytes.substr(74, 2), "3 ") << c.value;
  }
}

TEST_F(PlayerFile, TakingTheCallersCopy) {
  WriteFile({HostRecord("Bobby"), HostRecord("Alice")});
  FoundPlayer alice = Find("Alice");
  TakeCallerCopy(visit().caller, alice);
  // "05" in the file is 5 as a number.
  EXPECT_EQ(visit().caller.level, 5);
  EXPECT_EQ(visit().caller.recordNumber, 2);
  EXPECT_EQ(visit().caller.player.sex, "M");
  EXPECT_EQ(visit().caller.address, "Dude");
  EXPECT_EQ(visit().caller.moneyOnHand.Value(), 1234);
  EXPECT_EQ(visit().caller.experience.Value(), 500);
  EXPECT_EQ(visit().caller.player.moduleArea, alice.record.moduleArea);
  // The numbers are held once, not beside their text.
  EXPECT_EQ(visit().caller.player.moneyOnHand, "");
  // A value left here would be a second one beside the number, and the two could come to differ
  // once the shop changes the money.
  EXPECT_EQ(visit().caller.player.experience, "");

  // The level rounds halves to even; the sex is its first character folded.
  struct Case {
    std::string level;
    int16_t callerLevel;
    std::string sex, callerSex, address;
  } cases[] = {{"12", 12, "f", "F", "Babe"},    {"2.5", 2, "F", "F", "Babe"},
               {"3.5", 4, "male", "M", "Dude"}, {"", 0, "", "", "Dude"},
               {"x", 0, "x", "X", "Dude"},      {"-1", -1, "M", "M", "Dude"},
               {"1", 1, "female", "F", "Babe"}};
  for (const Case& c : cases) {
    // The found record is changed in memory, as the copy is taken from it and not from the file. A
    // level without a number counts as 0, and an address other than "Babe" is "Dude", also where
    // no sex is given.
    alice.record.level = c.level;
    alice.record.sex = c.sex;
    TakeCallerCopy(visit().caller, alice);
    EXPECT_EQ(visit().caller.level, c.callerLevel) << c.level;
    EXPECT_EQ(visit().caller.player.sex, c.callerSex) << c.sex;
    EXPECT_EQ(visit().caller.address, c.address) << c.sex;
  }
}

// The money and experience are written back as they were read until the
// shop changes them; a change writes the sum in plain digits.
TEST_F(PlayerFile, MoneyAndExperienceAreWrittenAsReadUntilTheyChange) {
  // Adding 0 is a change too, so "0012" becomes "12" while the same text left alone keeps its
  // zeros. "1e3" counts as 1, which makes 2 after adding 1. Sums that need nine characters, such
  // as 99999999 + 1, are held at the limit.
  struct Case {
    std::string read;
    std::vector<double> changes;
    std::string written;  // the eight columns
  } cases[] = {
      {"1234", {}, "1234    "},
      {"0012", {}, "0012    "},
      {"0012", {0}, "12      "},
      {" 12", {}, " 12     "},
      {"12abc", {}, "12abc   "},
      {"12abc", {3}, "15      "},
      {"", {}, "        "},
      {"", {0}, "0       "},
      {"abc", {-5}, "-5      "},
      {"12.5", {1}, "13.5    "},
      {"1000", {-300, -300, 600}, "1000    "},
      {"99999999", {1}, "99999999"},
      {"-9999999", {-1}, "-9999999"},
      {"1e3", {}, "1e3     "},
      {"1e3", {1}, "2       "},
  };
  WriteFile({HostRecord("Bobby")});
  FoundPlayer bobby = Find("Bobby");
  for (const Case& c : cases) {
    bobby.record.moneyOnHand = c.read;
    bobby.record.experience = c.read;
    // Each case takes a new copy, so the changes of the one before do not add up.
    TakeCallerCopy(visit().caller, bobby);
    for (double change : c.changes) {
      visit().caller.moneyOnHand.Add(change);
      visit().caller.experience.Add(change);
    }
    std::string bytes = CallerRecordBytes(visit().caller, "Bobby");
    EXPECT_EQ(bytes.substr(15, 8), c.written) << "[" << c.read << "]";
    EXPECT_EQ(bytes.substr(66, 8), c.written) << "[" << c.read << "]";
    EXPECT_EQ(bytes.substr(23, 8), "250     ") << "[" << c.read << "]";
  }
}

// Small letters name no sex here, which is why TakeCallerCopy folds the letter before it asks.
TEST(SexOf, OnlyTheLettersFAndMNameASex) {
  struct Case {
    std::string letter;
    Sex sex;
  } cases[] = {{"F", Sex::kFemale}, {"M", Sex::kMale},  {"f", Sex::kOther},
               {"m", Sex::kOther},  {"X", Sex::kOther}, {"", Sex::kOther}};
  for (const Case& c : cases) {
    PlayerRecord record;
    record.sex = c.letter;
    EXPECT_EQ(SexOf(record), c.sex) << "[" << c.letter << "]";
  }
}

TEST_F(PlayerFile, ALevelBeyondSixteenBitsIsTheModulesError) {
  WriteFile({HostRecord("Bobby")});
  FoundPlayer bobby = Find("Bobby");
  // Set by hand, as the two columns of the level in the file have no room for five digits.
  bobby.record.level = "99999";
  EXPECT_THROW(TakeCallerCopy(visit().caller, bobby), ModuleError);
}

// Start-up takes the copy, marks the caller inside and saves; the exit
// marks the caller outside and saves again.
TEST_F(PlayerFile, SavingTheCallerChangesOnlyWhatTheModuleOwns) {
  std::string original = HostRecord("BOBBY");
  ASSERT_EQ(original.size(), 240u);
  WriteFile({HostRecord("Alice"), original, HostRecord("Carl")});
  std::string others = File().substr(0, 240) + File().substr(480);
  visit().label.callerName = "Bobby";
  TakeCallerCopy(visit().caller, Find(visit().label.callerName));
  MarkCallerInside(visit().caller);
  // Taking the copy does not set this flag, and without it SaveCaller writes nothing.
  visit().caller.loaded = true;
  SaveCaller(visit().files, visit().caller, visit().label.callerName);

  std::string inside = original;
  inside = Patch(inside, 1, "Bobby");  // the name-list form of the name
  inside = Patch(inside, 32, "M");
  // The flags begin at column 37, so their thirteenth position is column 49. The host's "3" there
  // is overwritten.
  inside = Patch(inside, 49, "+");
  inside = Patch(inside, 56, "|");
  inside = Patch(inside, 75, "5 ");
  // The host's "ZZ" is not carried through: a record is always written with two blanks at its end.
  inside = Patch(inside, 239, "  ");
  EXPECT_EQ(host.PlayerBytes(2), inside);
  EXPECT_EQ(run.recorder.writes, std::vector<std::string>{RecordWrite(2)});

  MarkCallerOutside(visit().caller);
  SaveCaller(visit().files, visit().caller, visit().label.callerName);
  // Leaving puts a blank at the marker's position, not the "3" that stood there before the visit.
  EXPECT_EQ(host.PlayerBytes(2), Patch(inside, 49, " "));
  EXPECT_EQ(run.recorder.writes, (std::vector<std::string>{RecordWrite(2), RecordWrite(2)}));
  EXPECT_EQ(File().substr(0, 240) + File().substr(480), others);
}

TEST_F(PlayerFile, TheCallerIsFoundAgainByNameAtEverySave) {
  WriteFile({HostRecord("Alice"), HostRecord("Bobby")});
  visit().label.callerName = "Bobby";
  TakeCallerCopy(visit().caller, Find("Bobby"));
  visit().caller.loaded = true;
  // The host moved the record meanwhile.
  WriteFile({HostRecord("Bobby"), HostRecord("Alice")});
  SaveCaller(visit().files, visit().caller, visit().label.callerName);
  // The copy still says record 2, but the save goes to record 1, where the name is now. Going by
  // the old number would have overwritten Alice.
  EXPECT_EQ(run.recorder.writes, std::vector<std::string>{RecordWrite(1)});
  EXPECT_EQ(host.PlayerBytes(2), HostRecord("Alice"));
}

TEST_F(PlayerFile, NothingIsSavedBeforeTheCopyIsLoaded) {
  WriteFile({HostRecord("Bobby")});
  std::string before = File();
  visit().label.callerName = "Bobby";
  // The copy is complete and the name is in the file, so only the unset loaded flag keeps the save
  // from writing.
  TakeCallerCopy(visit().caller, Find("Bobby"));
  SaveCaller(visit().files, visit().caller, visit().label.callerName);
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_EQ(File(), before);
}

TEST_F(PlayerFile, TheInsideMarkerIsPositionThirteen) {
  visit().caller.player.statusFlags = "abcdefghijklmnopqrst";
  MarkCallerInside(visit().caller);
  EXPECT_EQ(visit().caller.player.statusFlags, "abcdefghijkl+nopqrst");
  MarkCallerOutside(visit().caller);
  EXPECT_EQ(visit().caller.player.statusFlags, "abcdefghijkl nopqrst");
  // Twelve flags have no thirteenth position, so marking the caller outside must not lengthen
  // them.
  visit().caller.player.statusFlags = "abcdefghijkl";
  MarkCallerOutside(visit().caller);
  EXPECT_EQ(visit().caller.player.statusFlags, "abcdefghijkl");
}

}  // namespace
}  // namespace wmbls
