/*
 * Appends entries to a news file in a temporary directory and compares the bytes read back. One
 * test puts a recording disk in front of the real one to count the writes.
 */
#include "common/news.h"

#include <gtest/gtest.h>

#include "platform/disk.h"
#include "testing/platform/recording_disk.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

class News : public ::testing::Test {
 protected:
  // The disk is built from dir.path(), so dir must stay declared before disk: members are
  // initialised in declaration order.
  News() : disk(MakeSystemDisk(dir.path())) {}
  std::string File() { return disk->ReadFile("NEWS.TXT"); }

  TempDir dir;
  std::unique_ptr<Disk> disk;
};

TEST_F(News, TheSeparatorIsTwentyNineBlanksDarkGreyAndFifteenLines) {
  AppendNews(*disk, "NEWS.TXT", "", 1);
  EXPECT_EQ(File(), std::string(29, ' ') + "`8" + std::string(15, static_cast<char>(196)) + "\r\n");
}

TEST_F(News, EachPartIsWrittenOnlyWhenAsked) {
  // A separator count of 2 still gives one separator, and -1 gives none. A line that already ends
  // in CR LF gets a second one, as nothing is stripped.
  struct Case {
    std::string line;
    int withSeparator;
    std::string appended;
  } cases[] = {
      {"`2Bobby invented a hat.", 0, "`2Bobby invented a hat.\r\n"},
      {"`2Bobby invented a hat.", -1, "`2Bobby invented a hat.\r\n"},
      {"`2Bobby invented a hat.", 1, "`2Bobby invented a hat.\r\n" + kNewsSeparator + "\r\n"},
      {"text\r\n", 2, "text\r\n\r\n" + kNewsSeparator + "\r\n"},
      {"", 1, kNewsSeparator + "\r\n"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    disk->Replace("NEWS.TXT", "old\r\n");
    // The lower-case name must reach the same file as NEWS.TXT, which File() reads back.
    AppendNews(*disk, "news.txt", c.line, c.withSeparator);
    EXPECT_EQ(File(), "old\r\n" + c.appended) << c.line << " " << c.withSeparator;
  }
}

// A whole entry in one append: a write that fails or a process that dies
// part way leaves either all of it or none.
TEST_F(News, AnEntryOfSeveralLinesIsOneAppend) {
  disk->Replace("NEWS.TXT", "old\r\n");
  RecordingDisk recorder(*disk);
  AppendNews(recorder, "NEWS.TXT", {"`1rule", "`9title", "`1rule"}, 1);
  EXPECT_EQ(recorder.writes, std::vector<std::string>{"Append NEWS.TXT"});
  EXPECT_EQ(File(), "old\r\n`1rule\r\n`9title\r\n`1rule\r\n" + kNewsSeparator + "\r\n");
}

TEST_F(News, AMissingFileIsCreatedEvenWhenNothingIsWritten) {
  AppendNews(*disk, "NEWS.TXT", "", 0);
  EXPECT_TRUE(disk->Exists("NEWS.TXT"));
  EXPECT_EQ(File(), "");
}

TEST_F(News, ABadPathIsAFileError) {
  EXPECT_THROW(AppendNews(*disk, "NO\\SUCH\\NEWS.TXT", "x", 1), FileError);
  // With no line and no separator the call takes the Touch path, which must fail like the append
  // above.
  EXPECT_THROW(AppendNews(*disk, "NO\\SUCH\\NEWS.TXT", "", 0), FileError);
}

}  // namespace
}  // namespace wmbls
