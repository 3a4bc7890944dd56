#include "setup/list_update.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/news.h"
#include "common/text.h"
#include "setup/igm_list.h"
#include "setup/installer.h"
#include "setup/local_screen.h"
#include "testing/setup/setup_fixture.h"
#include "testing/platform/recording_disk.h"

namespace wmbls {
namespace {

const std::string kOtherLines = "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n";
const std::string kRule = "`1" + std::string(65, '-');
const std::string kAlreadyInstalled =
    "     -- Wimblestall of Glimmerfold IGM is already installed! --";
const std::string kNotFound = "     -- Wimblestall of Glimmerfold IGM was not found in IGM.DAT! --";
const std::string kNowInstalled = "     -- Wimblestall of Glimmerfold IGM is now installed. --";
const std::string kNowUninstalled =
    "     -- Wimblestall of Glimmerfold IGM is now un-installed. --";
const std::string kErrorLine =
    "Sysop: An error was encountered, most likely due to a mis-type path name.";

// Six records of 80 bytes; the second names the news file.
std::string ConfigText(const std::string& newsPath) {
  // 80 + 80 + 4 * 80 = 480 bytes, so the news path starts at offset 80 and the file has exactly
  // the six records wanted.
  return PadField("record one", 80) + PadField(newsPath, 80) + std::string(80 * 4, ' ');
}

// Spelled out here instead of calling AnnounceInNews, so a change of the entry's layout shows up
// as a difference. The separator stands on a line of its own after the second rule.
std::string NewsEntry(const std::string& outcome) {
  return kRule + "\r\n" + kModuleTitle + outcome + "\r\n" + kRule + "\r\n" + kNewsSeparator +
         "\r\n";
}

// A host directory with its list of modules and a configuration whose
// second record names the news file, in a directory of its own.
class ListUpdateTest : public SetupTest {
 protected:
  ListUpdateTest() {
    MakeDirectory("host");
    MakeDirectory("daily");
    Write("host/QUORVEX.CFG", ConfigText("daily\\NEWS.TXT"));
  }

  // Runs one dialogue's change of the list; true when it stopped at the
  // closing prompt for Enter.
  bool Update(bool install, Disk* disk = nullptr) {
    // A disk passed in takes the place of the fixture's own; the rest of the platform stays
    // scripted.
    Platform platform = disk != nullptr ? world_.Make(*disk) : MakePlatform();
    LocalScreen screen(platform);
    try {
      UpdateList(screen, paths_, install);
    } catch (const OutOfKeys&) {
      // With no Enter scripted, the read at the closing prompt runs out of keys, and by then the
      // update has done its work. Other exceptions pass through, which the failure tests depend
      // on.
      return true;
    }
    return false;
  }
  // Both updates run to their end, each closed by Enter.
  void UpdateTwice(bool first, bool second) {
    // Queues a single Enter: the first update uses it up at its prompt and returns, the second
    // finds no key and stops there.
    TypeLine("");
    ASSERT_FALSE(Update(first));
    // Both updates draw into the same cells; without this, rows of the first would be counted with
    // those of the second.
    Cells().ClearAll();
    ASSERT_TRUE(Update(second));
  }

  // The directories are prefixes to which file names are simply appended, hence the separator at
  // the end of each.
  SetupPaths paths_{"host/", "C:\\WMBLS\\"};
};

TEST_F(ListUpdateTest, InstallAppendsTheEntryAndAnnouncesIt) {
  Write("host/IGM.DAT", kOtherLines);
  ASSERT_TRUE(Update(true));

  // The entry is written out in full, where other tests build it with ModuleEntry, so its exact
  // form is pinned down here.
  EXPECT_EQ(Read("host/IGM.DAT"),
            kOtherLines + kModuleTitle + "\r\nC:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\\r\n");
  EXPECT_FALSE(Exists("host/IGM.TMP"));
  EXPECT_EQ(Read("daily/NEWS.TXT"), NewsEntry("`9 is now open for business."));

  int row = RowHolding(kNowInstalled);
  ASSERT_EQ(row, 2);  // after one empty line
  EXPECT_EQ(ColourOf(row, 1, kNowInstalled.size()), kLightGreen);
  EXPECT_EQ(Row(row + 2), "       Press <enter> to continue:");
  // The visible prompt is 7 + 26 = 33 characters, but 34 cells carry its colour and the cursor
  // waits in column 35: the prompt ends in a blank.
  EXPECT_EQ(ColourOf(row + 2, 1, 34), kLightRed);
  EXPECT_EQ(Cells().CursorColumn(), 35);
}

TEST_F(ListUpdateTest, InstallingTwiceAddsNothingAndWritesNoNews) {
  Write("host/IGM.DAT", kOtherLines);
  UpdateTwice(true, true);
  const std::string once = kOtherLines + JoinLines(ModuleEntry("C:\\WMBLS\\"));
  EXPECT_EQ(Read("host/IGM.DAT"), once);
  EXPECT_EQ(Read("daily/NEWS.TXT"), NewsEntry("`9 is now open for business."));

  // Both lines of the entry are own lines; the message comes once.
  EXPECT_EQ(RowsHolding(kAlreadyInstalled), 1);
  EXPECT_EQ(ColourOf(RowHolding(kAlreadyInstalled), 1, kAlreadyInstalled.size()), kLightMagenta);
  // Rows count from 1, so 0 means that no row holds the text.
  EXPECT_EQ(RowHolding(kNowInstalled), 0);
}

TEST_F(ListUpdateTest, InstallKeepsAnEntryAlreadyThereWhateverItsDirectory) {
  // This entry has no title line, another directory and a lower-case program name, and must still
  // count as the module's own.
  const std::string listed = "first\r\nD:\\Doors\\wmbls.exe N* #D:\\Doors\\\r\nlast\r\n";
  Write("host/IGM.DAT", listed);
  ASSERT_TRUE(Update(true));
  EXPECT_EQ(Read("host/IGM.DAT"), listed);
  EXPECT_FALSE(Exists("daily/NEWS.TXT"));
  EXPECT_EQ(RowsHolding(kAlreadyInstalled), 1);
}

TEST_F(ListUpdateTest, UninstallingWhenNotListedChangesNothing) {
  Write("host/IGM.DAT", kOtherLines);
  ASSERT_TRUE(Update(false));
  EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines);
  EXPECT_FALSE(Exists("daily/NEWS.TXT"));
  int row = RowHolding(kNotFound);
  ASSERT_EQ(row, 2);
  EXPECT_EQ(ColourOf(row, 1, kNotFound.size()), kLightMagenta);
  EXPECT_EQ(RowHolding(kNowUninstalled), 0);
}

// Our title and every command line that runs WMBLS.EXE go, wherever they
// stand, and an own command line in a command's place takes its title
// along; the lines of other modules stay byte for byte, also those whose
// directory holds the letters WMBLS.
TEST_F(ListUpdateTest, UninstallRemovesEveryOwnLineAndKeepsTheRest) {
  Write("host/IGM.DAT",
        "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n" + kModuleTitle +
            "\r\nC:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\\r\n"
            "  keep  me  \r\nc:\\old\\WmBlS.bat\r\n"
            "`!T`3he Tool Shed\r\n/srv/bbs/wmbls-tools/TOOLS.EXE N* #/srv/bbs/wmbls-tools/"
            "\r\nOld copy\r\nd:\\old\\wmbls.exe N* #d:\\old\\\r\nC:\\STRAY\\WMBLS.EXE\r\n");
  ASSERT_TRUE(Update(false));
  EXPECT_EQ(Read("host/IGM.DAT"),
            "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n  keep  me  \r\nc:\\old\\WmBlS.bat\r\n"
            "`!T`3he Tool Shed\r\n/srv/bbs/wmbls-tools/TOOLS.EXE N* #/srv/bbs/wmbls-tools/\r\n");
  EXPECT_EQ(Read("daily/NEWS.TXT"), NewsEntry("`9 locked up its doors today."));
  EXPECT_EQ(ColourOf(RowHolding(kNowUninstalled), 1, kNowUninstalled.size()), kLightGreen);
  EXPECT_EQ(RowHolding(kNotFound), 0);
}

TEST_F(ListUpdateTest, InstallThenUninstallGivesTheListBackAndTwoNewsEntries) {
  Write("host/IGM.DAT", kOtherLines);
  // News already there must stay in front, since entries are appended.
  Write("daily/NEWS.TXT", "earlier news\r\n");
  UpdateTwice(true, false);
  EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines);
  EXPECT_EQ(Read("daily/NEWS.TXT"), "earlier news\r\n" + NewsEntry("`9 is now open for business.") +
                                        NewsEntry("`9 locked up its doors today."));
}

TEST_F(ListUpdateTest, FileNamesAreFoundWhateverTheirCase) {
  MakeDirectory("Host Dir");
  Write("Host Dir/igm.dat", kOtherLines);
  // The copied configuration still names daily\NEWS.TXT, so the news lands outside the host
  // directory.
  Write("Host Dir/Quorvex.Cfg", Read("host/QUORVEX.CFG"));
  // Differs from the real directory in case and ends in a DOS separator.
  paths_.setupHostDirectory = "HOST DIR\\";
  ASSERT_TRUE(Update(true));
  EXPECT_EQ(Read("Host Dir/igm.dat"), kOtherLines + JoinLines(ModuleEntry("C:\\WMBLS\\")));
  EXPECT_EQ(Read("daily/NEWS.TXT"), NewsEntry("`9 is now open for business."));
}

TEST_F(ListUpdateTest, MissingListGetsItsOwnScreenAndChangesNothing) {
  Write("host/IGM.DAT", kOtherLines);
  // Three ways to miss the list: "host" lacks its separator and yields hostIGM.DAT, "daily/"
  // exists but holds no list, and "nowhere/" does not exist.
  for (const char* host : {"host", "daily/", "nowhere/"}) {
    Cells().ClearAll();
    paths_.setupHostDirectory = host;
    ASSERT_TRUE(Update(true)) << host;
    EXPECT_EQ(Row(1), "  ERROR: IGM.DAT is not found in the Quorvex directory you specified.");
    // The last argument is a length: "  ERROR: " fills 9 cells, and the other 60 start in column
    // 10.
    EXPECT_EQ(ColourOf(1, 1, 9), kWhite);
    EXPECT_EQ(ColourOf(1, 10, 60), kLightGrey);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "Press <enter> to continue:");
    EXPECT_EQ(ColourOf(3, 1, 26), kLightRed);
    EXPECT_EQ(Cells().CursorRow(), 3);
  }
  EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines);
  // The temporary file that the prefix "host" would have produced.
  EXPECT_FALSE(Exists("hostIGM.TMP"));
  EXPECT_FALSE(Exists("host/IGM.TMP"));
  EXPECT_FALSE(Exists("daily/NEWS.TXT"));
}

TEST_F(ListUpdateTest, OtherFailuresRaiseAfterTheListIsRewritten) {
  struct Case {
    const char* what;
    std::optional<std::string> config;  // none: no configuration file
  };
  const Case cases[] = {
      {"no configuration", std::nullopt},
      {"short configuration", "short"},
      {"news in no directory", ConfigText("gone\\NEWS.TXT")},
  };
  for (const Case& c : cases) {
    // Starts each round from the plain list; otherwise the entry from the round before would count
    // as already installed.
    Write("host/IGM.DAT", kOtherLines);
    if (c.config) {
      Write("host/QUORVEX.CFG", *c.config);
    } else {
      disk_->Remove("host/QUORVEX.CFG");
    }
    // The failures differ in type, so only the fact of an exception is checked.
    EXPECT_ANY_THROW(Update(true)) << c.what;
    // The list is changed before the news is dealt with, so the entry stays although the update
    // raised.
    EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines + JoinLines(ModuleEntry("C:\\WMBLS\\"))) << c.what;
  }
}

TEST_F(ListUpdateTest, TheListIsReplacedByOneRenameAndNeverRemoved) {
  Write("host/IGM.DAT", kOtherLines);
  RecordingDisk recorder(*disk_);
  ASSERT_TRUE(Update(true, &recorder));
  // The replacement (a temporary file of this run's own, renamed over the
  // list) puts the new list in place in one step: the host finds the old
  // list or the new one, never none and never half of one. The news entry
  // is one append, so the news holds all of it or none.
  EXPECT_EQ(recorder.writes,
            (std::vector<std::string>{"Replace host/IGM.DAT", "Append daily\\NEWS.TXT"}));
  EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines + JoinLines(ModuleEntry("C:\\WMBLS\\")));
  EXPECT_FALSE(Exists("host/IGM.TMP"));
}

TEST_F(ListUpdateTest, ListThatCannotBeWrittenRaisesAndStaysAsItWas) {
  Write("host/IGM.DAT", kOtherLines);
  RecordingDisk recorder(*disk_);
  // Makes the writes through the recorder fail, so the update gives up before the old list is
  // replaced.
  recorder.failWrites = true;
  EXPECT_THROW(Update(true, &recorder), FileError);
  EXPECT_EQ(Read("host/IGM.DAT"), kOtherLines);
}

}  // namespace
}  // namespace wmbls
