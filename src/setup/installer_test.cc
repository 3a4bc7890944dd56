/*
 * Runs the whole installer against scripted keys, then checks the screen it leaves and the files
 * in the host directory. The keys are queued first and RunProgram plays them; a script that runs
 * out stops the program where it waits, so the screen of that moment can be examined. A test with
 * several runs replaces world_ before the next one, while the files on disk carry over.
 */
#include "setup/installer.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "setup/igm_list.h"
#include "setup/local_screen.h"
#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

// One foreign title and command pair. Its CR LF ends are what AddModule copies for the new entry,
// so Installed can build the expected bytes with JoinLines.
const std::string kList = "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n";
const std::string kInstallHeader =
    "  ---------------Installing The Wimblestall of Glimmerfold IGM ---------------";
const std::string kUninstallHeader =
    "  ---------------Un-Installing The Wimblestall of Glimmerfold ---------------";
// 16 blanks put the rule's first hyphen in column 17, where the colour checks start.
const std::string kRule = std::string(16, ' ') + std::string(49, '-');

class InstallerTest : public SetupTest {
 protected:
  InstallerTest() {
    MakeDirectory("host");
    Write("host/IGM.DAT", kList);
    // Six records of 80 bytes, as many as ReadNewsPath asks for; the second names the news file.
    Write("host/QUORVEX.CFG",
          PadField("", 80) + PadField("host/NEWS.TXT", 80) + std::string(80 * 4, ' '));
  }

  // Runs the program; true when it ended by itself, false when it stopped
  // waiting for a key the script does not have.
  bool RunProgram() {
    Platform platform = MakePlatform();
    try {
      // Assigned only when RunSetup returns; a run that stops for want of keys leaves the old
      // value.
      errorLine_ = RunSetup(platform);
    } catch (const OutOfKeys&) {
      return false;
    }
    return true;
  }
  bool ScreenBlank() {
    for (int row = 1; row <= ScreenBuffer::kRows; ++row)
      if (!Row(row).empty()) return false;
    return true;
  }
  // The $ in column 23 of row 10 also tells that the first entry is the selected one.
  bool AtMenu() { return Row(10) == std::string(22, ' ') + "$ 1) Install Wimblestall IGM"; }
  // The entry of the module in the list, for a module directory.
  std::string Installed(const std::string& moduleDirectory) {
    return kList + JoinLines(ModuleEntry(moduleDirectory));
  }
  // A path question on its three rows, and the answer typed on the fourth.
  void ExpectQuestion(int row, const std::string& directory, const std::string& example, int colour,
                      const std::string& typed) {
    // The loop moves row on by three, so the answer is checked on the fourth row. Eight blanks and
    // "----> " fill columns 1 to 14, and the typed text starts in column 15.
    const std::string lines[] = {"        Complete path to MASTER " + directory + " directory.",
                                 "        Use a trailing backslash on most systems.",
                                 "        Example is " + example};
    for (const std::string& line : lines) {
      EXPECT_EQ(Row(row), line);
      EXPECT_EQ(ColourOf(row, 1, line.size()), colour) << line;
      ++row;
    }
    EXPECT_EQ(Row(row), "        ----> " + typed);
    EXPECT_EQ(ColourOf(row, 1, 14), kWhite);
    EXPECT_EQ(ColourOf(row, 15, typed.size()), kLightRed);
  }

  // Starts as a text RunSetup does not give, so an empty value later proves that it returned "".
  std::string errorLine_ = "none yet";
};

TEST_F(InstallerTest, TitleScreenAndMenu) {
  // With no keys queued the program stops at its first wait, with the menu drawn.
  ASSERT_FALSE(RunProgram());
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), kRule);
  EXPECT_EQ(ColourOf(2, 17, 49), kLightBlue);
  EXPECT_EQ(Row(3), "                           The Wimblestall of Glimmerfold!");
  EXPECT_EQ(ColourOf(3, 28, 31), kLightCyan);
  EXPECT_EQ(Row(4), "                                 A Quorvex IGM");
  EXPECT_EQ(ColourOf(4, 34, 13), kBlue);
  // The joined rows are empty only if both are.
  EXPECT_EQ(Row(5) + Row(6), "");
  EXPECT_EQ(Row(7), kRule);
  EXPECT_EQ(ColourOf(7, 17, 49), kLightBlue);
  EXPECT_EQ(Row(8) + Row(9), "");
  const char* entries[] = {"1) Install Wimblestall IGM", "2) Un-Install Wimblestall IGM",
                           "3) Exit from Setup"};
  for (int i = 0; i < 3; ++i) {
    std::string text = entries[i];
    // Index 24 is column 25, past the selection mark, which stands on one entry only.
    EXPECT_EQ(Row(10 + i).substr(24), text);
    EXPECT_EQ(ColourOf(10 + i, 25, 2), kWhite);
    EXPECT_EQ(ColourOf(10 + i, 27, text.size() - 2), kLightCyan);
  }
  EXPECT_EQ(Cells().At(10, 23).ch, '$');
  EXPECT_EQ(Cells().At(10, 23).fg, kYellow);
}

TEST_F(InstallerTest, MenuKeys) {
  struct Case {
    std::vector<std::string> keys;
    const char* after;  // "menu", "end", "install" or "uninstall"
  };
  // Digits do nothing, and a, b and c choose an entry at once in either case. H and P move the
  // mark up and down and wrap round: H from the first entry reaches Exit, and three times P comes
  // back to Install. Enter or a blank takes the marked entry.
  const Case cases[] = {
      {{"1", "2", "3"}, "menu"},
      {{"h", "p"}, "menu"},
      {{"a"}, "install"},
      {{"\r"}, "install"},
      {{"B"}, "uninstall"},
      {{"P", " "}, "uninstall"},
      {{"c"}, "end"},
      {{"H", "\r"}, "end"},
      {{"\x1b"}, "end"},
      {{Extended('P'), Extended('P'), Extended('P'), "\r"}, "install"},
  };
  for (const Case& c : cases) {
    // A new world drops the keys and the screen of the case before.
    world_ = SetupWorld();
    for (const std::string& key : c.keys) world_.Key(key);
    // An ended run must also leave a blank screen. If no known screen matches, row 1 itself
    // becomes the result, so the failure message shows what was there.
    std::string after = RunProgram()                 ? (ScreenBlank() ? "end" : "ended unclean")
                        : AtMenu()                   ? "menu"
                        : Row(1) == kInstallHeader   ? "install"
                        : Row(1) == kUninstallHeader ? "uninstall"
                                                     : Row(1);
    EXPECT_EQ(after, c.after) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(InstallerTest, EscapeAtTheMenuEndsAtOnce) {
  world_.Keys({"\x1b", "a"});
  ASSERT_TRUE(RunProgram());
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(errorLine_, "");
  EXPECT_EQ(world_.console.keys.size(), 1u);  // the "a" was never read
}

struct DialogueCase {
  bool install;
  const char* key;
  const std::string& header;
  int headerColour;
  int confirmationRow;
  const char* confirmation;
};

TEST_F(InstallerTest, DialogueScreenUpToTheConfirmation) {
  // Install asks on rows 4 to 7 and 9 to 12, repeats both paths on 15 and 16, and confirms on 18.
  // Un-install asks once, repeats the path on row 10 and confirms on 12.
  const DialogueCase cases[] = {
      {true, "a", kInstallHeader, kLightBlue, 18, "      Are these paths correct? "},
      {false, "b", kUninstallHeader, kLightGreen, 12, "      Is this path correct? "},
  };
  for (const DialogueCase& c : cases) {
    world_ = SetupWorld();
    Type(c.key);
    TypeLine("host/");
    if (c.install) TypeLine("C:\\WMBLS\\");
    ASSERT_FALSE(RunProgram());

    EXPECT_EQ(Row(1), c.header);
    const int headerColours[] = {kWhite, kLightGrey, kDarkGrey};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ColourOf(1, 3 + 5 * i, 5), headerColours[i]);
      // The right-hand hyphens mirror the fade of the left. The un-install title is one column
      // shorter, so they start in column 63 instead of 64.
      EXPECT_EQ(ColourOf(1, 64 + 5 * i - (c.install ? 0 : 1), 5), headerColours[2 - i]);
    }
    EXPECT_EQ(ColourOf(1, 18, 45), c.headerColour);
    EXPECT_EQ(Row(2) + Row(3), "");

    ExpectQuestion(4, "QUORVEX", "C:\\QUORVEX\\", kYellow, "host/");
    int row = 9;
    if (c.install) {
      ExpectQuestion(9, "Wimblestall", "C:\\WMBLS\\", kLightGreen, "C:\\WMBLS\\");
      row = 14;
    }
    EXPECT_EQ(Row(row), "");
    EXPECT_EQ(Row(row + 1), "      Quorvex Directory: host/");
    EXPECT_EQ(ColourOf(row + 1, 1, 25), kLightRed);
    EXPECT_EQ(ColourOf(row + 1, 26, 5), kYellow);
    if (c.install) {
      EXPECT_EQ(Row(row + 2), "              Wimblestall: C:\\WMBLS\\");
      EXPECT_EQ(ColourOf(row + 2, 1, 27), kLightRed);
      EXPECT_EQ(ColourOf(row + 2, 28, 9), kYellow);
    }

    const int line = c.confirmationRow;
    const std::string question = c.confirmation;
    EXPECT_EQ(Row(line - 1), "");
    EXPECT_EQ(Row(line), question + "(Y/N) <ESC> to cancel:");
    const int size = static_cast<int>(question.size());
    EXPECT_EQ(ColourOf(line, 1, question.size()), kCyan);
    EXPECT_EQ(ColourOf(line, size + 1, 6), kLightCyan);
    // The install question is 31 columns wide: "(Y/N) " takes 32 to 37, the rest with its closing
    // blank 38 to 54, and the cursor waits in 55.
    EXPECT_EQ(ColourOf(line, size + 7, 17), kCyan);
    EXPECT_EQ(Cells().CursorRow(), line);
    EXPECT_EQ(Cells().CursorColumn(), size + 24);
  }
}

TEST_F(InstallerTest, EscapeAtTheConfirmationEndsAtOnceAndChangesNothing) {
  Type("a");
  TypeLine("host/");
  TypeLine("C:\\WMBLS\\");
  // The hex escape stops before Y, which is no hex digit; a letter from A to F there would become
  // part of it.
  Type("x1\x1bY");  // other keys wait for an answer
  ASSERT_TRUE(RunProgram());
  EXPECT_TRUE(ScreenBlank());
  EXPECT_FALSE(world_.ScriptDone());  // the "Y" was never read
  EXPECT_EQ(Read("host/IGM.DAT"), kList);
  EXPECT_FALSE(Exists("host/NEWS.TXT"));
}

TEST_F(InstallerTest, NoAtTheConfirmationAsksForThePathsAgain) {
  Type("a");
  TypeLine("elsewhere/");
  TypeLine("D:\\OLD\\");
  Type("n");
  ASSERT_FALSE(RunProgram());
  EXPECT_EQ(Row(1), kInstallHeader);
  EXPECT_EQ(Row(7), "        ---->");
  // The second question of the first round must be gone as well.
  EXPECT_EQ(Row(8), "");
  EXPECT_EQ(Cells().CursorRow(), 7);
  EXPECT_EQ(Cells().CursorColumn(), 15);

  // The second answers are the ones used.
  world_ = SetupWorld();
  Type("a");
  TypeLine("elsewhere/");
  TypeLine("D:\\OLD\\");
  Type("n");
  TypeLine("host/");
  TypeLine("C:\\WMBLS\\");
  Type("y");
  // Enter leaves the report screen; the Escape after it ends the program at the menu.
  TypeLine("");
  Type("\x1b");
  ASSERT_TRUE(RunProgram());
  EXPECT_EQ(Read("host/IGM.DAT"), Installed("C:\\WMBLS\\"));
}

TEST_F(InstallerTest, InstallThenUninstallInOneRunBackToTheMenuEachTime) {
  Type("a");
  TypeLine("host/");
  TypeLine("opt/wmbls/");
  Type("Y");
  TypeLine("");
  Type("b");
  TypeLine("host/");
  Type("Y");
  // No Enter follows the second change, so its report is still on the screen.
  ASSERT_FALSE(RunProgram());
  EXPECT_EQ(RowHolding("Wimblestall of Glimmerfold IGM is now un-installed."), 14);
  EXPECT_EQ(Read("host/IGM.DAT"), kList);
  std::string news = Read("host/NEWS.TXT");
  // The closing news does not replace the opening news: both must be in the file.
  EXPECT_NE(news.find("open for business."), std::string::npos);
  EXPECT_NE(news.find("locked up its doors today."), std::string::npos);

  world_ = SetupWorld();
  Type("a");
  TypeLine("host/");
  TypeLine("opt/wmbls/");
  Type("Y");
  TypeLine("");
  ASSERT_FALSE(RunProgram());
  EXPECT_TRUE(AtMenu());
  EXPECT_EQ(Read("host/IGM.DAT"), Installed("opt/wmbls/"));
}

TEST_F(InstallerTest, HostDirectoryWithoutItsSeparatorShowsTheMissingListScreen) {
  Type("b");
  // The directory is a plain prefix, so the program looks for "hostIGM.DAT", which does not exist.
  TypeLine("host");
  Type("Y");
  ASSERT_FALSE(RunProgram());
  EXPECT_EQ(Row(1), "  ERROR: IGM.DAT is not found in the Quorvex directory you specified.");
  EXPECT_EQ(Row(3), "Press <enter> to continue:");

  world_ = SetupWorld();
  Type("b");
  TypeLine("host");
  Type("Y");
  TypeLine("");
  ASSERT_FALSE(RunProgram());
  EXPECT_TRUE(AtMenu());
  EXPECT_EQ(Read("host/IGM.DAT"), kList);
}

TEST_F(InstallerTest, AnyOtherFailureShowsTheErrorLineAndEnds) {
  // RewriteList passes over the unreadable configuration and writes the list; the second
  // ReadNewsPath, in UpdateList, then raises the error. That is why the entry is in the list at
  // the end.
  Write("host/QUORVEX.CFG", "");
  Type("a");
  TypeLine("host/");
  TypeLine("C:\\WMBLS\\");
  Type("Y");
  TypeLine("");
  ASSERT_TRUE(RunProgram());
  const std::string error =
      "Sysop: An error was encountered, most likely due to a mis-type path name.";
  // Below it, what actually failed.
  const std::string cause = "Bad record number: host/QUORVEX.CFG holds fewer than 6 records";
  EXPECT_EQ(Row(1), error);
  EXPECT_EQ(Row(2), cause);
  // The returned text joins with a line break what the screen shows on two rows.
  EXPECT_EQ(errorLine_, error + "\n" + cause);
  EXPECT_EQ(ColourOf(1, 1, error.size()), kLightRed);
  EXPECT_EQ(ColourOf(2, 1, cause.size()), kLightGrey);
  EXPECT_EQ(Cells().CursorRow(), 4);
  for (int row = 3; row <= ScreenBuffer::kRows; ++row) EXPECT_EQ(Row(row), "");
  EXPECT_FALSE(world_.ScriptDone());  // the closing Enter was never asked for
  // What was done before the failure stays done.
  EXPECT_EQ(Read("host/IGM.DAT"), Installed("C:\\WMBLS\\"));
}

}  // namespace
}  // namespace wmbls
