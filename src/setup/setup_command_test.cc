/*
 * Runs the same installs and removals through RunSetupCommand and through the menu of RunSetup, on
 * two hosts that start alike, and compares the files each leaves. The command line works on
 * script/ and the menu on menu/, on the fixture's one disk; once both have run,
 * ExpectSameAsTheMenu does the comparing. Run gathers the exit status and both output streams, so
 * the wording can be checked line by line. The parameterized suite spoils a host first and expects
 * one line on standard error. The remaining tests cover misuse, --version, --help and the check of
 * the module directory.
 */
#include "setup/setup_command.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "setup/igm_list.h"
#include "setup/installer.h"
#include "testing/platform/case_names.h"
#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

// Another module's entry, a title line and a command line, each ended by CR LF. A removal has to
// give back exactly these bytes.
const std::string kList = "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n";

// Builds six records of 80 bytes, 80 + 80 + 320 = 480 in all, with the path of the news file in
// the second. Five records are refused as too short, as the ShortConfiguration case shows.
std::string ConfigText(const std::string& newsPath) {
  return PadField("record one", 80) + PadField(newsPath, 80) + std::string(80 * 4, ' ');
}

// Each element of out and err is the text of one call to say or complain, so the counts checked
// below are counts of calls.
struct Result {
  int status;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

// Two identical hosts, menu/ and script/, each with its own news file: one
// is changed through the menu, the other through the command line.
class SetupCommandTest : public SetupTest {
 public:
  // For the arrangements of the failure cases.
  void Put(const std::string& path, const std::string& data) { Write(path, data); }
  // Public because the arrange lambdas of FailureCase are not members of the fixture and could not
  // reach disk_ themselves.
  void Delete(const std::string& path) { disk_->Remove(path); }

 protected:
  // Neither host gets a NEWS.TXT, so finding one later proves that news was written. The
  // configurations differ only in the news path, which keeps each host's news apart.
  SetupCommandTest() {
    for (const std::string host : {"menu", "script"}) {
      MakeDirectory(host);
      Write(host + "/IGM.DAT", kList);
      Write(host + "/QUORVEX.CFG", ConfigText(host + "/NEWS.TXT"));
    }
  }

  Result Run(const std::vector<std::string>& args) {
    Result result{0, {}, {}};
    // Both callbacks hold a reference to the local result, so output must not be used after Run
    // returns.
    CommandOutput output{[&](const std::string& line) { result.out.push_back(line); },
                         [&](const std::string& line) { result.err.push_back(line); }};
    result.status = RunSetupCommand(*disk_, args, "9.8.7", output);
    return result;
  }

  // The menu's dialogue, confirmed, then Enter at its end, once per entry of
  // `installs`; then Escape at the menu.
  void RunMenu(const std::vector<bool>& installs, const std::string& moduleDirectory) {
    // A new world keeps the keys and screen of an earlier run out of this one. The disk is not
    // replaced, so the files stay as the test left them.
    world_ = SetupWorld();
    for (bool install : installs) {
      // The keys must follow the order of the menu's questions, and only an install asks for the
      // module directory. For {true, false} that is a, host, module, Y, Enter, then b, host, Y,
      // Enter.
      Type(install ? "a" : "b");
      TypeLine("menu/");
      if (install) TypeLine(moduleDirectory);
      Type("Y");
      TypeLine("");
    }
    // Without a last key that leaves the menu, RunSetup would wait for more and end in OutOfKeys.
    Type("\x1b");
    Platform platform = MakePlatform();
    // An error screen makes RunSetup return its text, so an empty string means a normal end. A
    // failed ASSERT leaves only RunMenu; the test that called it goes on.
    ASSERT_EQ(RunSetup(platform), "");
    ASSERT_TRUE(world_.ScriptDone());
  }

  // The script's host holds what the menu's holds, news included.
  void ExpectSameAsTheMenu() {
    EXPECT_EQ(Read("script/IGM.DAT"), Read("menu/IGM.DAT"));
    // Two missing files count as equal. The ASSERT ends the comparison when just one host has
    // news, before either file is read.
    ASSERT_EQ(Exists("script/NEWS.TXT"), Exists("menu/NEWS.TXT"));
    if (Exists("menu/NEWS.TXT")) {
      EXPECT_EQ(Read("script/NEWS.TXT"), Read("menu/NEWS.TXT"));
    }
    EXPECT_FALSE(Exists("script/IGM.TMP"));
  }
};

using Lines = std::vector<std::string>;

// A repeated install counts as done, with status 0, and must add neither a second entry nor a
// second piece of news. The menu then does the same two installs, so its files show the same rule.
TEST_F(SetupCommandTest, InstallTwiceLeavesWhatTheMenuLeaves) {
  Result first = Run({"install", "script/", "srv/bbs/wmbls/"});
  EXPECT_EQ(first.status, kCommandDone);
  EXPECT_EQ(first.out,
            (Lines{"Installed The Wimblestall of Glimmerfold in script/IGM.DAT; the "
                   "host game runs it as",
                   "  srv/bbs/wmbls/WMBLS.EXE N* #srv/bbs/wmbls/",
                   "Told the news in script/NEWS.TXT that it is now open for business."}));
  EXPECT_EQ(first.err, Lines{});
  // The entry goes after the list that was there, whose bytes stay unchanged.
  EXPECT_EQ(Read("script/IGM.DAT"), kList + JoinLines(ModuleEntry("srv/bbs/wmbls/")));

  Result second = Run({"install", "script/", "srv/bbs/wmbls/"});
  EXPECT_EQ(second.status, kCommandDone);
  EXPECT_EQ(second.out, Lines{"The Wimblestall of Glimmerfold is already installed in "
                              "script/IGM.DAT: nothing added, no news written."});
  EXPECT_EQ(second.err, Lines{});

  RunMenu({true, true}, "srv/bbs/wmbls/");
  ExpectSameAsTheMenu();
}

TEST_F(SetupCommandTest, RemoveTwiceLeavesWhatTheMenuLeaves) {
  // Installed by hand, with one more line of the module's elsewhere.
  const std::string installed =
      "c:\\wmbls\\wmbls.exe /old\r\n" + kList + JoinLines(ModuleEntry("srv/bbs/wmbls/"));
  // Both hosts need the same starting bytes, since the lists are compared byte for byte at the
  // end.
  Write("script/IGM.DAT", installed);
  Write("menu/IGM.DAT", installed);

  Result first = Run({"remove", "script/"});
  EXPECT_EQ(first.status, kCommandDone);
  EXPECT_EQ(first.out,
            (Lines{"Removed The Wimblestall of Glimmerfold from script/IGM.DAT.",
                   "Told the news in script/NEWS.TXT that it locked up its doors today."}));
  EXPECT_EQ(first.err, Lines{});
  // The entry at the end and the lone line before the other module are both gone, so a removal
  // does not depend on the exact text, letter case or place that an install would use.
  EXPECT_EQ(Read("script/IGM.DAT"), kList);

  Result second = Run({"remove", "script/"});
  EXPECT_EQ(second.status, kCommandDone);
  EXPECT_EQ(second.out, Lines{"The Wimblestall of Glimmerfold was not found in script/IGM.DAT: "
                              "nothing removed, no news written."});
  EXPECT_EQ(second.err, Lines{});

  // Un-installs do not ask for the module directory, so the empty string is never typed.
  RunMenu({false, false}, "");
  ExpectSameAsTheMenu();
}

// A round trip restores the list exactly, while the news keeps a trace of both steps, which is
// compared with the menu's.
TEST_F(SetupCommandTest, InstallThenRemoveLeavesWhatTheMenuLeaves) {
  EXPECT_EQ(Run({"install", "script/", "C:\\WMBLS\\"}).status, kCommandDone);
  EXPECT_EQ(Run({"remove", "script/"}).status, kCommandDone);
  RunMenu({true, false}, "C:\\WMBLS\\");
  ExpectSameAsTheMenu();
  EXPECT_EQ(Read("script/IGM.DAT"), kList);
}

TEST_F(SetupCommandTest, DirectoriesWithoutTheirSeparatorAreTakenAsDirectories) {
  struct Case {
    const char* host;
    const char* module;
    const char* entry;
  };
  const Case cases[] = {
      {"script", "srv/bbs/wmbls", "srv/bbs/wmbls/WMBLS.EXE N* #srv/bbs/wmbls/"},
      {"script/", "C:\\WMBLS", "C:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\"},
      {"script", "relative/dir/", "relative/dir/WMBLS.EXE N* #relative/dir/"},
  };
  for (const Case& c : cases) {
    // Each case starts from the plain list, so a removal that fails in one case cannot spoil the
    // next.
    Write("script/IGM.DAT", kList);
    Result result = Run({"install", c.host, c.module});
    EXPECT_EQ(result.status, kCommandDone) << c.host << " " << c.module;
    EXPECT_EQ(Read("script/IGM.DAT"), kList + JoinLines({kModuleTitle, c.entry})) << c.module;
    EXPECT_EQ(Run({"remove", c.host}).status, kCommandDone) << c.host;
    EXPECT_EQ(Read("script/IGM.DAT"), kList) << c.host;
  }
}

// arrange runs after the fixture has made both hosts and before the command. out is compared
// whole, but err only as far as it goes, so a case can stop before the part that gives the
// system's reason.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(SetupCommandTest&)> arrange;
  Lines out;
  std::string err;     // the start of the one line on standard error
  bool listInstalled;  // IGM.DAT afterwards: with the entry, or as it was
};

std::string Label(const FailureCase& c) { return NamePart(c.name); }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << Label(c); }

class SetupCommandFailureTest : public SetupCommandTest,
                                public ::testing::WithParamInterface<FailureCase> {};

// The status is a failure even when the list was changed and only the news could not be written;
// out then still reports the install.
TEST_P(SetupCommandFailureTest, ExitsNonZeroWithAReasonOnStandardError) {
  const FailureCase& c = GetParam();
  c.arrange(*this);
  Result result = Run(c.args);
  EXPECT_EQ(result.status, kCommandFailed);
  EXPECT_EQ(result.out, c.out);
  ASSERT_EQ(result.err.size(), 1u) << ::testing::PrintToString(result.err);
  EXPECT_EQ(result.err[0].substr(0, c.err.size()), c.err) << result.err[0];
  // Only NoList may end without a list, which also shows that an install does not create one.
  if (!Exists("script/IGM.DAT")) {
    EXPECT_EQ(c.name, std::string("NoList"));
  } else {
    EXPECT_EQ(Read("script/IGM.DAT"),
              c.listInstalled ? kList + JoinLines(ModuleEntry("srv/wmbls/")) : kList);
  }
  // Holds for every case: the failure comes before the news is written or is the writing itself.
  EXPECT_FALSE(Exists("script/NEWS.TXT"));
}

// NoConfiguration fails although there is nothing to remove: the configuration is needed even when
// no news is due.
INSTANTIATE_TEST_SUITE_P(
    Failures, SetupCommandFailureTest,
    ::testing::Values(
        FailureCase{"NoList",
                    {"install", "script/", "srv/wmbls/"},
                    [](SetupCommandTest& test) { test.Delete("script/IGM.DAT"); },
                    {},
                    "wmbls-setup: IGM.DAT is not found in script/ (give the host game's "
                    "directory); nothing was changed",
                    false},
        FailureCase{"NoListToRemoveFrom",
                    {"remove", "elsewhere"},
                    [](SetupCommandTest&) {},
                    {},
                    "wmbls-setup: IGM.DAT is not found in elsewhere/",
                    false},
        FailureCase{"ShortConfiguration",
                    {"install", "script/", "srv/wmbls/"},
                    [](SetupCommandTest& test) {
                      // 400 bytes, one record short of 480. The list is written before this is
                      // noticed, so the entry stays.
                      test.Put("script/QUORVEX.CFG", std::string(80 * 5, ' '));
                    },
                    {"Installed The Wimblestall of Glimmerfold in script/IGM.DAT; the host game "
                     "runs it as",
                     "  srv/wmbls/WMBLS.EXE N* #srv/wmbls/"},
                    "wmbls-setup: script/QUORVEX.CFG is too short: it needs six records of 80 "
                    "bytes; no news was written",
                    true},
        FailureCase{"NoConfiguration",
                    {"remove", "script/"},
                    [](SetupCommandTest& test) { test.Delete("script/QUORVEX.CFG"); },
                    {"The Wimblestall of Glimmerfold was not found in script/IGM.DAT: nothing "
                     "removed, no news written."},
                    "wmbls-setup: cannot ",
                    false},
        FailureCase{"NewsNotWritable",
                    {"install", "script/", "srv/wmbls/"},
                    [](SetupCommandTest& test) {
                      // The configuration is well formed, but nothing makes the directory
                      // script/gone/, so the failure comes at the news file.
                      test.Put("script/QUORVEX.CFG", ConfigText("script/gone/NEWS.TXT"));
                    },
                    {"Installed The Wimblestall of Glimmerfold in script/IGM.DAT; the host game "
                     "runs it as",
                     "  srv/wmbls/WMBLS.EXE N* #srv/wmbls/"},
                    "wmbls-setup: cannot ",
                    true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// The suite above checks only the start of this message; here its rest must name the news file and
// say that the list was not rolled back.
TEST_F(SetupCommandTest, NewsFailureSaysTheListKeepsTheChange) {
  Write("script/QUORVEX.CFG", ConfigText("script/gone/NEWS.TXT"));
  Result result = Run({"install", "script/", "srv/wmbls/"});
  ASSERT_EQ(result.err.size(), 1u);
  EXPECT_NE(result.err[0].find("NEWS.TXT"), std::string::npos) << result.err[0];
  EXPECT_NE(result.err[0].find("; IGM.DAT keeps the change"), std::string::npos) << result.err[0];
}

// Covers no arguments, an unknown word, too few, too many and an empty directory name. The reason
// comes first, then the usage, both on standard error.
TEST_F(SetupCommandTest, MisuseShowsTheUsageAndChangesNothing) {
  const std::vector<Lines> cases = {
      {},
      {"instal", "script/", "/srv/"},
      {"install", "script/"},
      {"remove"},
      {"remove", "script/", "extra"},
      {"install", "", "/srv/"},
      {"--version", "x"},
  };
  for (const Lines& args : cases) {
    Result result = Run(args);
    EXPECT_EQ(result.status, kCommandMisused) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, Lines{});
    ASSERT_GE(result.err.size(), 2u);
    EXPECT_EQ(result.err[0].substr(0, 13), "wmbls-setup: ");
    EXPECT_EQ(result.err[1].substr(0, 19), "usage: wmbls-setup ");
  }
  // Checked once after the loop, so a change made by any of the cases shows here.
  EXPECT_EQ(Read("script/IGM.DAT"), kList);
  EXPECT_FALSE(Exists("script/NEWS.TXT"));
}

// Help that was asked for goes to standard output with status 0, unlike the usage shown after
// misuse.
TEST_F(SetupCommandTest, VersionAndHelp) {
  Result version = Run({"--version"});
  EXPECT_EQ(version.status, kCommandDone);
  EXPECT_EQ(version.out, Lines{"wmbls-setup 9.8.7"});
  EXPECT_EQ(version.err, Lines{});
  Result help = Run({"--help"});
  EXPECT_EQ(help.status, kCommandDone);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0].substr(0, 19), "usage: wmbls-setup ");
  EXPECT_EQ(help.err, Lines{});
}

}  // namespace
}  // namespace wmbls

namespace wmbls {
namespace {

// A module directory that is not there is refused before the list or the
// news is touched; one that lacks some of the module's files is listed,
// with the files still missing named.
TEST_F(SetupCommandTest, TheModuleDirectoryIsCheckedFirst) {
  // With old news in place, its bytes can show that a refusal left the file alone.
  Put("script/NEWS.TXT", "old news\r\n");
  // The second path exists but is a file. It is named as script/IGM.DAT/ in the message because
  // the separator is added before the check.
  for (const char* absent : {"no/such/dir/", "script/IGM.DAT"}) {
    Result refused = Run({"install", "script/", absent});
    EXPECT_EQ(refused.status, kCommandFailed) << absent;
    EXPECT_TRUE(refused.out.empty());
    ASSERT_EQ(refused.err.size(), 1u);
    bool missing = std::string(absent) == "no/such/dir/";
    EXPECT_EQ(refused.err[0],
              std::string("wmbls-setup: the module directory ") +
                  (missing ? "no/such/dir/ does not exist" : "script/IGM.DAT/ is not a directory") +
                  "; IGM.DAT and the news are as they were");
    EXPECT_EQ(Read("script/IGM.DAT"), kList);
    EXPECT_EQ(Read("script/NEWS.TXT"), "old news\r\n");
    // The refusal comes before the list is locked, so no lock file is left either.
    EXPECT_FALSE(Exists("script/IGM.DAT.LCK"));
  }

  MakeDirectory("partial");
  Put("partial/wimblest.ans", "");  // found whatever its letter case
  Put("partial/INVENTS.DAT", "");
  Result installed = Run({"install", "script/", "partial/"});
  EXPECT_EQ(installed.status, kCommandDone);
  // The usual three lines and one more, which stands between the entry and the news.
  ASSERT_EQ(installed.out.size(), 4u);
  EXPECT_EQ(installed.out[2],
            "Still missing in partial/: WMBLS.EXE, GLITCH.DAT (WMBLS.EXE is the start script or a "
            "link to wmbls; the others are in the package's sample files).");
  EXPECT_EQ(Read("script/IGM.DAT"), kList + JoinLines(ModuleEntry("partial/")));
  // A complete directory: nothing said of it.
  Result complete = Run({"install", "script/", "srv/wmbls/"});
  for (const std::string& line : complete.out)
    EXPECT_EQ(line.find("Still missing"), std::string::npos);
}

// The menu: the directory's own error screen in the manner of the missing
// list's, and back to the menu with nothing changed; a directory lacking
// files is listed with a line that names them.
TEST_F(SetupCommandTest, TheMenuChecksTheModuleDirectoryFirst) {
  world_ = SetupWorld();
  Type("a");
  TypeLine("menu/");
  TypeLine("no/such/dir/");
  Type("Y");
  Platform platform = MakePlatform();
  // No key follows the Y, so RunSetup throws while the error screen is still up, and the rows can
  // be read from it.
  EXPECT_THROW(RunSetup(platform), OutOfKeys);
  EXPECT_EQ(Row(1), "  ERROR: The Wimblestall directory you specified does not exist.");
  EXPECT_EQ(ColourOf(1, 3, 6), kWhite);
  EXPECT_EQ(ColourOf(1, 10, 20), kLightGrey);
  EXPECT_EQ(Row(3), "Press <enter> to continue:");
  EXPECT_EQ(Read("menu/IGM.DAT"), kList);
  EXPECT_FALSE(Exists("menu/NEWS.TXT"));

  MakeDirectory("partial");
  Put("partial/GLITCH.DAT", "");
  // The first run ended in an exception, so the second gets a new world and a new platform.
  world_ = SetupWorld();
  Type("a");
  TypeLine("menu/");
  TypeLine("partial/");
  Type("Y");
  Platform again = MakePlatform();
  EXPECT_THROW(RunSetup(again), OutOfKeys);
  int row = RowHolding("now installed");
  // Fatal, because the next checks count from this row.
  ASSERT_GT(row, 0);
  EXPECT_EQ(Row(row + 1), "     -- Still missing: WMBLS.EXE, WIMBLEST.ANS, INVENTS.DAT --");
  EXPECT_EQ(ColourOf(row + 1, 6, 10), kYellow);
  EXPECT_EQ(Read("menu/IGM.DAT"), kList + JoinLines(ModuleEntry("partial/")));
}

}  // namespace
}  // namespace wmbls
