/*
 * Checks mail and news appends by reading back the exact bytes in the host fixture's data
 * directory, to which the constructor points both paths.
 */
#include "gamedata/mail.h"

#include <gtest/gtest.h>

#include "common/news.h"
#include "platform/disk.h"
#include "testing/gamedata/caller_rig.h"

namespace wmbls {
namespace {

class Mail : public ::testing::Test {
 protected:
  Mail() : run(host) {
    run.visit.paths.hostDataDirectory = host.dataDir;
    run.visit.paths.newsFilePath = host.dataDir + "NEWS.TXT";
  }
  std::string Box(const std::string& name) { return host.Read(host.dataDir + name); }

  // Declared before run, which is built from it: members are constructed in declaration order and
  // destroyed in reverse.
  HostFixture host;
  CallerRig run;
};

TEST_F(Mail, LinesAreAppendedToTheRecordsMailBox) {
  AppendMail(run.visit.files, 7, "`4Psstt....");
  EXPECT_EQ(Box("MAIL.7"), "`4Psstt....\r\n");
  AppendMail(run.visit.files, 7, "    ");
  // A line end already in the text is kept and a second one added, hence the blank line expected
  // below.
  AppendMail(run.visit.files, 7, "`0reply\r\n");
  EXPECT_EQ(Box("MAIL.7"), "`4Psstt....\r\n    \r\n`0reply\r\n\r\n");
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.8"));
}

TEST_F(Mail, BoxNumbersAreHeldWithinOneTo999) {
  struct Case {
    int recordNumber;
    std::string box;
  } cases[] = {{1000, "MAIL.999"}, {32767, "MAIL.999"}, {999, "MAIL.999"}, {0, "MAIL.1"},
               {-5, "MAIL.1"},     {1, "MAIL.1"},       {12, "MAIL.12"}};
  for (const Case& c : cases) {
    // Cases share boxes, so each expects its line after the earlier ones: MAIL.999 gathers n1000,
    // n32767 and n999.
    std::string before = Box(c.box);
    AppendMail(run.visit.files, c.recordNumber, "n" + std::to_string(c.recordNumber));
    EXPECT_EQ(Box(c.box), before + "n" + std::to_string(c.recordNumber) + "\r\n") << c.recordNumber;
  }
}

TEST_F(Mail, AMissingDataDirectoryIsAFileError) {
  run.visit.paths.hostDataDirectory = host.dataDir + "missing/";
  EXPECT_THROW(AppendMail(run.visit.files, 7, "x"), FileError);
}

TEST_F(Mail, NewsGoesToTheConfiguredNewsFile) {
  AppendNews(run.visit.files, "`2Bobby invented a hat.", 1);
  // Empty news text adds a separator alone, with no blank line before it.
  AppendNews(run.visit.files, "", 1);
  EXPECT_EQ(host.Read(host.dataDir + "NEWS.TXT"),
            "`2Bobby invented a hat.\r\n" + kNewsSeparator + "\r\n" + kNewsSeparator + "\r\n");
}

}  // namespace
}  // namespace wmbls
