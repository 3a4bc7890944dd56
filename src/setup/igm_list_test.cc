/*
 * Pins down which lines count as the module's own, and what adding and removing do to a list
 * around them. The add and remove tests feed one result into a second call, to show that repeating
 * the step changes nothing.
 */
#include "setup/igm_list.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

TEST(IsOwnLineTest, ProgramNameOrTitleInAnyCase) {
  struct Case {
    const char* line;
    bool own;
  };
  // The program's name counts anywhere in a line, even inside a longer word such as WmBlS2, while
  // the title needs its colour codes.
  const Case cases[] = {
      {"`!T`3he W`9imblestall O`9f G`3limmerfold", true},
      {"C:\\WMBLS\\WMBLS.EXE N* #C:\\WMBLS\\", true},
      {"c:\\games\\wmbls.bat", true},
      {"d:\\WmBlS2\\run.exe", true},
      {"`!t`3HE w`9IMBLESTALL, another copy", true},
      {"The Wimblestall", false},  // the title only counts with its colour codes
      {"`!T`3he W`9imble", false},
      {"C:\\WMBL\\S.EXE", false},
      {"`!T`3he Other Place", false},
      {"", false},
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
  ListChange added = AddModule(others, "/igm/");
  EXPECT_FALSE(added.alreadyThere);
  EXPECT_EQ(added.lines, (std::vector<std::string>{others[0], others[1], kModuleTitle,
                                                   "/igm/WMBLS.EXE N* #/igm/"}));

  // A different directory does not update the entry: the one for /igm/ stays.
  ListChange again = AddModule(added.lines, "/elsewhere/");
  EXPECT_TRUE(again.alreadyThere);
  EXPECT_EQ(again.lines, added.lines);
}

TEST(RemoveModuleTest, DropsEveryOwnLineAndKeepsTheOthersInOrder) {
  // Three of the seven lines are own lines. The blank line and the padded one must survive
  // untouched, since they belong to the host's list.
  const std::vector<std::string> lines = {
      "first",          kModuleTitle, "C:\\WMBLS\\WMBLS.EXE", "  middle  ",
      "x:\\wmbls\\old", "",           "The Wimblestall"};
  ListChange removed = RemoveModule(lines);
  EXPECT_TRUE(removed.alreadyThere);
  EXPECT_EQ(removed.lines,
            (std::vector<std::string>{"first", "  middle  ", "", "The Wimblestall"}));

  ListChange none = RemoveModule(removed.lines);
  EXPECT_FALSE(none.alreadyThere);
  EXPECT_EQ(none.lines, removed.lines);
}

TEST(JoinLinesTest, EveryLineEndsWithCrLf) {
  // The empty line still gets its own CR LF, and the last line is ended too.
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

}  // namespace
}  // namespace wmbls
