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
  EXPECT_EQ(ModuleEntry("")[1], "WMBLS.EXE N* #");
}

TEST(AddModuleTest, AppendsTheEntryOnlyWhenNoOwnLineIsThere) {
  const std::vector<std::string> others = {"`!T`3he Other Place", "C:\\OTHER\\OTHER.EXE"};
  ListChange added = AddModule(others, "/igm/");
  EXPECT_FALSE(added.alreadyThere);
  EXPECT_EQ(added.lines, (std::vector<std::string>{others[0], others[1], kModuleTitle,
                                                   "/igm/WMBLS.EXE N* #/igm/"}));

  ListChange again = AddModule(added.lines, "/elsewhere/");
  EXPECT_TRUE(again.alreadyThere);
  EXPECT_EQ(again.lines, added.lines);
}

TEST(RemoveModuleTest, DropsEveryOwnLineAndKeepsTheOthersInOrder) {
  const std::vector<std::string> lines = {
      "first",          kModuleTitle, "C:\\WMBLS\\WMBLS.EXE", "  middle  ",
      "x:\\wmbls\\old", "",           "The Wimblestall",       "d:\\old\\wmbls.exe N*"};
  ListChange removed = RemoveModule(lines);
  EXPECT_TRUE(removed.alreadyThere);
  EXPECT_EQ(removed.lines, (std::vector<std::string>{"first", "  middle  ", "x:\\wmbls\\old", "",
                                                     "The Wimblestall"}));

  ListChange none = RemoveModule(removed.lines);
  EXPECT_FALSE(none.alreadyThere);
  EXPECT_EQ(none.lines, removed.lines);
}

// Another module installed from a directory whose name holds ours keeps
// both its lines, paired as they were, when ours are taken out.
TEST(RemoveModuleTest, AnotherModuleInADirectoryNamedLikeOursKeepsItsEntry) {
  const std::vector<std::string> lines = {
      "`!T`3he Tool Shed", "/srv/bbs/wmbls-tools/TOOLS.EXE N* #/srv/bbs/wmbls-tools/",
      kModuleTitle,        "/srv/bbs/wmbls/WMBLS.EXE N* #/srv/bbs/wmbls/",
      "`!T`3he Arcade",    "/srv/bbs/arcade/ARCADE.EXE N* #/srv/bbs/arcade/"};
  ListChange removed = RemoveModule(lines);
  EXPECT_TRUE(removed.alreadyThere);
  EXPECT_EQ(removed.lines,
            (std::vector<std::string>{lines[0], lines[1], lines[4], lines[5]}));
  // And an install beside it adds ours.
  ListChange added = AddModule(removed.lines, "/srv/bbs/wmbls/");
  EXPECT_FALSE(added.alreadyThere);
  EXPECT_EQ(added.lines.size(), 6u);
}

TEST(JoinLinesTest, EveryLineEndsWithCrLf) {
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

}  // namespace
}  // namespace wmbls
