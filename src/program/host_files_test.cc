/*
 * Checks how a node number becomes the names of the host's files, and how the configuration and
 * the time left pass between those files and the visit. Most tests write raw bytes into the host
 * directory, call the loader on the fixture's visit, and compare the fields it filled or the error
 * it threw. The node in the visit's label picks the file, so a test that changes it must do so
 * before the call. Writing is checked on the raw bytes first and then by reading them back.
 */
#include "program/host_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/error.h"
#include "gamedata/stuff_file.h"
#include "platform/disk.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/caught_error.h"

namespace wmbls {
namespace {

// Six records of 80 bytes, each text filled with blanks.
std::string ConfigFile(const std::vector<std::string>& records) {
  std::string data;
  // The records have no line ends, so position alone separates them: "r1" gets 78 blanks and the
  // next text starts at byte 80. A text must not exceed 80 characters, because the unsigned
  // subtraction would wrap to a huge count.
  for (const std::string& record : records) data += record + std::string(80 - record.size(), ' ');
  return data;
}

class HostFiles : public ::testing::Test {
 protected:
  HostFiles() : run(host) {}
  Visit& visit() { return run.visit; }
  std::string TimeLeft(const std::string& name = "TimeLeft.0") {
    return host.Read(host.hostDir + name);
  }

  // Declared before the run, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  HostFixture host;
  VisitRun run;
};

TEST_F(HostFiles, FileNamesTakeTheNodeNumber) {
  struct Case {
    int node;
    std::string config, modem, timeLeft;
  } cases[] = {
      {0, "QUORVEX.CFG", "MODEM.CFG", "TimeLeft.0"},
      {7, "QUORVEX.7", "MODEM.7", "TimeLeft.7"},
      {12, "QUORVEX.12", "MODEM.12", "TimeLeft.12"},
      {-3, "QUORVEX.-3", "MODEM.-3", "TimeLeft.-3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostConfigName(c.node), c.config);
    EXPECT_EQ(ModemFileName(c.node), c.modem);
    EXPECT_EQ(TimeLeftFileName(c.node), c.timeLeft);
  }
}

TEST_F(HostFiles, EachNodeReadsItsOwnConfiguration) {
  host.Write(host.hostDir + "QUORVEX.CFG",
             ConfigFile({"r1", "NEWS0.TXT", "r3", "r4", "r5", "DATA0\\"}));
  // The lower-case name must still be found as QUORVEX.7, and the seventh record must not disturb
  // records 2 and 6.
  host.Write(host.hostDir + "quorvex.7",
             ConfigFile({"r1", "NEWS7.TXT", "r3", "r4", "r5", "DATA7\\", "r7"}));
  for (int node : {0, 7}) {
    visit().label.node = static_cast<int16_t>(node);
    LoadHostConfig(visit());
    EXPECT_EQ(visit().paths.newsFilePath, "NEWS" + std::to_string(node) + ".TXT");
    EXPECT_EQ(visit().paths.hostDataDirectory, "DATA" + std::to_string(node) + "\\");
  }
}

TEST_F(HostFiles, TrailingBlanksGoAndLeadingBlanksStay) {
  host.Write(host.hostDir + "QUORVEX.CFG",
             ConfigFile({"r1", "  news.txt", "r3", "r4", "r5", "C:\\QUORVEX\\DATA\\"}));
  LoadHostConfig(visit());
  EXPECT_EQ(visit().paths.newsFilePath, "  news.txt");
  EXPECT_EQ(visit().paths.hostDataDirectory, "C:\\QUORVEX\\DATA\\");

  host.Write(host.hostDir + "QUORVEX.CFG",
             ConfigFile({"r1", "news.txt", "r3", "r4", "r5", "DATA\\"}));
  LoadHostConfig(visit());
  EXPECT_EQ(visit().paths.hostDataDirectory, "DATA\\");
  // The data directory is a plain prefix, and names are found in any case.
  std::filesystem::create_directories(host.hostDir + "data");
  host.Write(host.hostDir + "data/stuff.dat", HostFixture::StuffDat());
  // This load succeeds only if the "DATA\\" just read from record 6 leads to data/stuff.dat.
  visit().stuff = LoadStuffTables(visit().files);
  EXPECT_EQ(visit().stuff.priceByLevel[12], 1200);
}

TEST_F(HostFiles, AMissingOrShortConfigurationIsAnErrorOfItsOwnContext) {
  std::string config = ConfigFile({"r1", "NEWS.TXT", "r3", "r4", "r5", "DATA\\"});
  // Six records take 480 bytes. Cutting to 479 loses only a filler blank of the sixth, yet that
  // record no longer counts as complete.
  for (const std::string& contents : {std::string(), config.substr(0, 479)}) {
    host.Write(host.hostDir + "QUORVEX.CFG", contents);
    std::optional<ModuleError> error = Caught<ModuleError>([&] { LoadHostConfig(visit()); });
    ASSERT_TRUE(error) << contents.size();
    EXPECT_EQ(error->Context(), "EL.CFG:");
    EXPECT_EQ(error->Report(), ErrorReport::kMain);
  }
  // A file that cannot be opened: the file's error, with the same cause.
  std::filesystem::remove(host.hostDir + "QUORVEX.CFG");
  std::optional<ModuleError> error = Caught<ModuleError>([&] { LoadHostConfig(visit()); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Context(), "EL.CFG:");
  EXPECT_EQ(error->what(),
            "cannot open " + host.hostDir + "QUORVEX.CFG: No such file or directory");
}

TEST_F(HostFiles, TheTimeLeftIsTwoFreeFormatNumbers) {
  struct Case {
    std::string contents;
    int32_t minutes, seconds;
  } cases[] = {
      {"25,0", 25, 0},        {"25 0\r\n", 25, 0},
      {"25\r\n0\r\n", 25, 0}, {" 17 \r\n 42 \r\n", 17, 42},
      {"3\r\n75\r\n", 3, 75}, {"12\r\n\r\n30 99", 12, 30},
  };
  // Blank lines between numbers are skipped and anything after the second is ignored, so "12,
  // blank line, 30 99" gives 12 and 30. Seconds of 75 stay 75, since no carry into minutes takes
  // place.
  for (const Case& c : cases) {
    host.WriteTimeLeft(c.contents);
    ReadTimeLeft(visit());
    EXPECT_EQ(visit().timer.minutesLeft, c.minutes) << c.contents;
    EXPECT_EQ(visit().timer.secondsLeft, c.seconds) << c.contents;
  }
}

// A negative time is none (the visit ends at its first tick, as with 0),
// and one beyond what the status line shows is read as the most it shows;
// a number no 32-bit count holds is no error.
TEST_F(HostFiles, ANegativeOrAbsurdTimeLeftIsReadWithinWhatAVisitCounts) {
  struct Case {
    std::string contents;
    int32_t minutes, seconds;
  } cases[] = {
      {"-5\r\n0\r\n", 0, 0},     {"\r\n  -2 , 5", 0, 5},    {"25\r\n-30\r\n", 25, 0},
      {"-99999999999,-1", 0, 0}, {"1000000,0", 999999, 0},  {"99999999999,0", 999999, 0},
      {"25,100", 25, 99},        {"25,2000000000", 25, 99}, {"999999,99", 999999, 99},
  };
  // Minutes and seconds are limited separately: -2 and 5 become 0 and 5, not no time at all. The
  // limit applies before the conversion to 32 bits, which is why 99999999999 can end as 999999.
  for (const Case& c : cases) {
    host.WriteTimeLeft(c.contents);
    ReadTimeLeft(visit());
    EXPECT_EQ(visit().timer.minutesLeft, c.minutes) << c.contents;
    EXPECT_EQ(visit().timer.secondsLeft, c.seconds) << c.contents;
  }
}

TEST_F(HostFiles, EachNodeReadsItsOwnTimeLeft) {
  host.Write(host.hostDir + "timeleft.12", "9,8\r\n");
  visit().label.node = 12;
  ReadTimeLeft(visit());
  EXPECT_EQ(visit().timer.minutesLeft, 9);
  EXPECT_EQ(visit().timer.secondsLeft, 8);
}

TEST_F(HostFiles, AMissingOrShortTimeLeftIsAnError) {
  // A blank line or a trailing comma does not stand for a zero: the second number has to be there.
  for (const char* contents : {"", "25", "25,", "25\r\n\r\n"}) {
    host.WriteTimeLeft(contents);
    EXPECT_THROW(ReadTimeLeft(visit()), ModuleError) << contents;
  }
  std::filesystem::remove(host.hostDir + "TimeLeft.0");
  EXPECT_THROW(ReadTimeLeft(visit()), FileError);
}

TEST_F(HostFiles, TextWhereANumberBelongsReadsAsZero) {
  // Unlike a missing number, text counts as one: "abc" gives 0, and "12x" gives the 12 it starts
  // with.
  host.WriteTimeLeft("abc,12x\r\n");
  ReadTimeLeft(visit());
  EXPECT_EQ(visit().timer.minutesLeft, 0);
  EXPECT_EQ(visit().timer.secondsLeft, 12);
}

TEST_F(HostFiles, TheTimeLeftIsWrittenAsTwoLinesWithBlanksAround) {
  struct Case {
    int32_t minutes, seconds;
    std::string contents;
  } cases[] = {
      {17, 42, " 17 \r\n 42 \r\n"},
      {0, 59, " 0 \r\n 59 \r\n"},
      {3, 5, " 3 \r\n 5 \r\n"},
      {0, 0, " 0 \r\n 0 \r\n"},
  };
  for (const Case& c : cases) {
    // Longer than any new text, so leftovers of the old contents would show in the comparison.
    host.WriteTimeLeft("a much longer old file\r\n1\r\n2\r\n3\r\n");
    visit().timer.minutesLeft = c.minutes;
    visit().timer.secondsLeft = c.seconds;
    WriteTimeLeft(visit());
    EXPECT_EQ(TimeLeft(), c.contents) << c.minutes;
    ReadTimeLeft(visit());
    EXPECT_EQ(visit().timer.minutesLeft, c.minutes);
    EXPECT_EQ(visit().timer.secondsLeft, c.seconds);
  }
  // A time run out below 0 minutes is given back as none at all.
  for (auto [minutes, seconds] :
       {std::pair{-1, 59}, std::pair{-1, -30}, std::pair{5, -1}, std::pair{INT32_MIN, 59}}) {
    // Either number below 0 clears both, so 5 minutes with -1 seconds is written as 0 and 0.
    visit().timer.minutesLeft = minutes;
    visit().timer.secondsLeft = seconds;
    WriteTimeLeft(visit());
    EXPECT_EQ(TimeLeft(), " 0 \r\n 0 \r\n") << minutes << " " << seconds;
  }
  // The timer still holds the loop's last pair, INT32_MIN and 59, hence the zeros expected in node
  // 12's own file.
  visit().label.node = 12;
  WriteTimeLeft(visit());
  EXPECT_EQ(TimeLeft("TimeLeft.12"), " 0 \r\n 0 \r\n");
}

}  // namespace
}  // namespace wmbls
