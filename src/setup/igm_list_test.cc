#include "setup/igm_list.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

// A title line is ours when it begins with the title, a command line when
// the program it runs is WMBLS.EXE; a line of another module that merely
// holds the letters is not.
TEST(IsOwnLineTest, TitleAtTheStartOrWmblsExeAsTheProgram) {
  struct Case {
    const char* line;
    bool own;
  };
  const Case cases[] = {
      {"`!T`3he W`9imblestall O`9f G`3limmerfold", true},
      {"`!t`3HE w`9IMBLESTALL o`9F g`3LIMMERFOLD (old copy)", true},
      {"C:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\", true},
      {"c:\\wmbls\\wmbls.exe /old", true},
      {"  D:\\Doors\\WmBlS.ExE N*", true},
      {"/srv/bbs/wmbls/WMBLS.EXE N* #/srv/bbs/wmbls/", true},
      {"WMBLS.EXE N* #", true},
      {"/srv/bbs/wmbls-tools/TOOLS.EXE N* #/srv/bbs/wmbls-tools/", false},
      {"C:\\WMBLS\\OTHER.EXE N* #C:\\WMBLS\\", false},
      {"C:\\OTHER\\OTHER.EXE #C:\\WMBLS\\WMBLS.EXE", false},
      {"C:\\OTHER\\WMBLS.EXE.BAK N*", false},
      {"c:\\games\\wmbls.bat", false},
      {"d:\\WmBlS2\\run.exe", false},
      {"`!T`3he W`9imblestall, another copy", false},
      {"My `!T`3he W`9imblestall O`9f G`3limmerfold", false},
      {"The Wimblestall of Glimmerfold", false},  // the title only counts with its colour codes
      {"`!T`3he Other Place", false},
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOwnLine(c.line), c.own) << c.line;
}

TEST(ModuleEntryTest, TitleThenCommandLineWithTheModuleDirectory) {
  EXPECT_EQ(ModuleEntry("C:\\WMBLS\\"),
            (std::vector<std::string>{"`!T`3he W`9imblestall O`9f G`3limmerfold",
                                      "C:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\"}));
  // With no directory the command is a bare file name and nothing follows the "#".
  EXPECT_EQ(ModuleEntry("")[1], "WMBLS.EXE N* #");
}

TEST(AddModuleTest, AppendsTheEntryOnlyWhenNoOwnLineIsThere) {
  const std::vector<std::string> others = {"`!T`3he Other Place", "C:\\OTHER\\OTHER.EXE"};
  ListChange added = AddModule(ListOf(others), "/igm/");
  EXPECT_FALSE(added.alreadyThere);
  EXPECT_EQ(LineTexts(added.list), (std::vector<std::string>{others[0], others[1], kModuleTitle,
                                                             "/igm/WMBLS.EXE N* #/igm/"}));

  ListChange again = AddModule(added.list, "/elsewhere/");
  EXPECT_TRUE(again.alreadyThere);
  EXPECT_EQ(again.list, added.list);
}

TEST(RemoveModuleTest, DropsEveryOwnLineAndKeepsTheOthersInOrder) {
  const std::vector<std::string> lines = {"first",      kModuleTitle,     "C:\\WMBLS\\WMBLS.EXE",
                                          "  middle  ", "x:\\wmbls\\old", "",
                                          "A Title",    "The Wimblestall"};
  ListChange removed = RemoveModule(ListOf(lines));
  EXPECT_TRUE(removed.alreadyThere);
  EXPECT_EQ(LineTexts(removed.list),
            (std::vector<std::string>{"first", "  middle  ", "x:\\wmbls\\old", "", "A Title",
                                      "The Wimblestall"}));

  ListChange none = RemoveModule(removed.list);
  EXPECT_FALSE(none.alreadyThere);
  EXPECT_EQ(none.list, removed.list);
}

// Another module installed from a directory whose name holds ours keeps
// both its lines, paired as they were, when ours are taken out.
TEST(RemoveModuleTest, AnotherModuleInADirectoryNamedLikeOursKeepsItsEntry) {
  const std::vector<std::string> lines = {
      "`!T`3he Tool Shed", "/srv/bbs/wmbls-tools/TOOLS.EXE N* #/srv/bbs/wmbls-tools/",
      kModuleTitle,        "/srv/bbs/wmbls/WMBLS.EXE N* #/srv/bbs/wmbls/",
      "`!T`3he Arcade",    "/srv/bbs/arcade/ARCADE.EXE N* #/srv/bbs/arcade/"};
  ListChange removed = RemoveModule(ListOf(lines));
  EXPECT_TRUE(removed.alreadyThere);
  EXPECT_EQ(LineTexts(removed.list),
            (std::vector<std::string>{lines[0], lines[1], lines[4], lines[5]}));
  // And an install beside it adds ours.
  ListChange added = AddModule(removed.list, "/srv/bbs/wmbls/");
  EXPECT_FALSE(added.alreadyThere);
  EXPECT_EQ(added.list.lines.size(), 6u);
}

// The shapes of IGM.DAT that sysops and other installers leave. Pairs are
// counted from the top: an own command line in a command's place takes its
// title along, whatever its colours; an own line anywhere else goes alone.
// Every other byte stays: the line ends, a last line without one, and a
// Ctrl-Z end with whatever follows it.
TEST(ModuleListTest, ShapesOfTheListKeepTheirPairsAndTheirBytes) {
  const std::string kOther = "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n";
  const std::string kOurs = kModuleTitle + "\r\nC:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\\r\n";
  struct Case {
    const char* shape;
    std::string list;
    bool alreadyThere;
    std::string installed;  // after an install
    std::string removed;    // after a removal
    std::string back;       // after an install and then a removal
  } cases[] = {
      {"ours at the end", kOther + kOurs, true, kOther + kOurs, kOther, kOther},
      {"our title recoloured by hand", kOther + "`%The Wimblestall!\r\nC:\\WMBLS\\WMBLS.EXE N*\r\n",
       true, kOther + "`%The Wimblestall!\r\nC:\\WMBLS\\WMBLS.EXE N*\r\n", kOther, kOther},
      {"our program under another title",
       "`!T`3he Tester\r\n/srv/wmbls-test/WMBLS.EXE N* #/srv/wmbls-test/\r\n" + kOther, true,
       "`!T`3he Tester\r\n/srv/wmbls-test/WMBLS.EXE N* #/srv/wmbls-test/\r\n" + kOther, kOther,
       kOther},
      {"an own line in a title's place", kOther + "C:\\OLD\\WMBLS.EXE\r\n" + kOther, true,
       kOther + "C:\\OLD\\WMBLS.EXE\r\n" + kOther, kOther + kOther, kOther + kOther},
      {"our title alone in a command's place", "Lone\r\n" + kModuleTitle + "\r\n" + kOther, true,
       "Lone\r\n" + kModuleTitle + "\r\n" + kOther, "Lone\r\n" + kOther, "Lone\r\n" + kOther},
      {"a Ctrl-Z end", kOther + "\x1a", false, kOther + kOurs + "\x1a", kOther + "\x1a",
       kOther + "\x1a"},
      {"a Ctrl-Z end and more after it", kOther + kOurs + "\x1aSAUCE00 " + kOurs, true,
       kOther + kOurs + "\x1aSAUCE00 " + kOurs, kOther + "\x1aSAUCE00 " + kOurs,
       kOther + "\x1aSAUCE00 " + kOurs},
      {"LF endings", "`!T`3he Other Place\nC:\\OTHER\\OTHER.EXE\n", false,
       "`!T`3he Other Place\nC:\\OTHER\\OTHER.EXE\n" + kModuleTitle +
           "\nC:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\\n",
       "`!T`3he Other Place\nC:\\OTHER\\OTHER.EXE\n",
       "`!T`3he Other Place\nC:\\OTHER\\OTHER.EXE\n"},
      // The last line gets its end once a line follows it, and keeps it.
      {"no end on the last line", "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE", false,
       kOther + kOurs, "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE", kOther},
      {"mixed endings kept", "a\nb\r\n" + kOurs + "c\rd", true, "a\nb\r\n" + kOurs + "c\rd",
       "a\nb\r\nc\rd", "a\nb\r\nc\rd"},
      {"empty", "", false, kOurs, "", ""},
      {"only a Ctrl-Z", "\x1a", false, kOurs + "\x1a", "\x1a", "\x1a"},
  };
  for (const Case& c : cases) {
    ModuleList list = ParseList(c.list);
    EXPECT_EQ(ListBytes(list), c.list) << c.shape;
    ListChange added = AddModule(list, "C:\\WMBLS\\");
    EXPECT_EQ(added.alreadyThere, c.alreadyThere) << c.shape;
    EXPECT_EQ(ListBytes(added.list), c.installed) << c.shape;
    ListChange removed = RemoveModule(list);
    EXPECT_EQ(removed.alreadyThere, c.alreadyThere) << c.shape;
    EXPECT_EQ(ListBytes(removed.list), c.removed) << c.shape;
    // What an install added, a removal takes out again.
    EXPECT_EQ(ListBytes(RemoveModule(added.list).list), c.back) << c.shape;
  }
}

TEST(JoinLinesTest, EveryLineEndsWithCrLf) {
  // The empty line still gets its own CR LF, and the last line is ended too.
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

}  // namespace
}  // namespace wmbls
