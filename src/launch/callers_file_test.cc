/*
 * Checks how the lines of a callers file become entries or reports, how names are then found, and
 * which hashes and passwords the password check accepts. The parser is given its text directly, so
 * the paths here matter only as the start of each report. The hashes are shared constants from the
 * login test support, altered in places to make one part of them wrong.
 */
#include "launch/callers_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/login_test_support.h"
#include "launch/password_check.h"
#include "testing/platform/sanitized.h"

namespace wmbls {
namespace {

namespace h = test_hashes;

// One line of a callers file, and what becomes of it: the caller it gives
// (empty: none) or the words of the report naming it.
struct LineCase {
  // Without its line end, which the test adds.
  std::string line;
  // In code page 437, as CallerEntry holds it, not in the UTF-8 of the line.
  std::string caller;
  std::string report;
};

TEST(CallersFile, EachLineIsTakenOrRefusedWithItsLineNamed) {
  const std::string y = h::kYescrypt;
  // The first 7 characters of a bcrypt hash are its prefix and cost, such as "$2b$03$". The cases
  // below replace just these with substr(7), so that the cost alone is at fault.
  const std::string b = h::kBcrypt;
  const std::string s6 = h::kSha512;
  // Each refused case is meant to fail for one reason, since only the first problem found is
  // reported. The lengths sit right at the limits: a yescrypt hash one character short and one too
  // long, and a name of 31 characters where 30 are allowed.
  const std::vector<LineCase> cases = {
      {"Tessa Tumble:" + y, "Tessa Tumble", ""},
      {"Rex Doyle:" + std::string(h::kBcrypt), "Rex Doyle", ""},
      {"Velma Ortiz:" + std::string(h::kHtpasswdBcrypt), "Velma Ortiz", ""},
      {"Neil Bramley:" + std::string(h::kSha512), "Neil Bramley", ""},
      // Blanks around the name and the hash, and a line end of CR LF.
      {"   Bob Jones  :  " + y + "  \r", "Bob Jones", ""},
      // UTF-8 in the file, code page 437 in the host's files.
      {"Zo\xC3\xAB:" + y, "Zo\x89", ""},
      {"Old Sam:" + std::string(h::kMd5), "", "an MD5 hash"},
      {"Old Sam:" + std::string(h::kDes), "", "a DES hash"},
      {"Old Sam:" + std::string(h::kSha256), "", "a SHA-256 hash"},
      {"Old Sam:" + std::string(h::kOldBcrypt), "", "an old bcrypt hash"},
      {"Old Sam:" + y.substr(0, y.size() - 1), "", "not a whole yescrypt hash"},
      {"Old Sam:" + y + "x", "", "not a whole yescrypt hash"},
      {"Old Sam:$y$!!T$ab$" + y.substr(y.rfind('$') + 1), "", "not a sound yescrypt hash"},
      {"Old Sam:$2b$03$" + b.substr(7), "", "cost is not one from 4 to 14"},
      {"Old Sam:$2b$31$" + b.substr(7), "", "cost is not one from 4 to 14"},
      {"Old Sam:$2b$1x$" + b.substr(7), "", "cost is not one from 4 to 14"},
      {"Old Sam:$6$rounds=1000001$" + s6.substr(s6.find("$d") + 1), "", "more than 1000000 rounds"},
      {"Old Sam:$6$rounds=99999999999999999999$" + s6.substr(s6.find("$d") + 1), "",
       "more than 1000000 rounds"},
      {"Old Sam:$6$rounds=1000$salt$" + std::string(86, '!'), "", "not a whole SHA-512 hash"},
      {"Old Sam:", "", "a DES hash or no hash"},
      {"Old Sam " + y, "", "no colon between a name and a hash"},
      {":" + y, "", "no name before the colon"},
      {"Say \"Hi\":" + y, "", "a quote or a control character"},
      {"Tab\tName:" + y, "", "a quote or a control character"},
      {"Tilde~Name:" + y, "", "which ends the name in NAMELIST.DAT"},
      {std::string(31, 'x') + ":" + y, "", "longer than the 30 characters"},
      {"Caf\xE9:" + y, "", "not UTF-8 text that code page 437 can show"},
      {"Snow \xE2\x98\x83:" + y, "", "not UTF-8 text that code page 437 can show"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A comment and a blank line come first, so the line under test is number 3 and skipped lines
    // are shown to count.
    CallersList list = ParseCallers("# the board's callers\n\n" + c.line + "\n", "/etc/callers");
    if (!c.caller.empty()) {
      // An ASSERT, as the checks below index the first entry and must not run without one.
      ASSERT_EQ(list.callers.size(), 1u);
      EXPECT_EQ(list.callers[0].name, c.caller);
      EXPECT_EQ(list.callers[0].line, 3);
      EXPECT_FALSE(list.callers[0].locked);
      // The streamed message is evaluated only when the check fails, so problems[0] is not touched
      // on an empty list.
      EXPECT_TRUE(list.problems.empty()) << list.problems[0];
    } else {
      EXPECT_TRUE(list.callers.empty());
      ASSERT_EQ(list.problems.size(), 1u);
      // rfind with position 0 can match only at the start, which makes this a test of the prefix.
      EXPECT_EQ(list.problems[0].rfind("/etc/callers:3: ", 0), 0u) << list.problems[0];
      if (!c.report.empty()) {
        EXPECT_NE(list.problems[0].find(c.report), std::string::npos) << list.problems[0];
      }
    }
  }
}

TEST(CallersFile, ARefusedHashIsToldHowToMakeOne) {
  CallersList list = ParseCallers(std::string("Sam:") + h::kMd5 + "\n", "callers");
  ASSERT_EQ(list.problems.size(), 1u);
  // The report has to name the commands that make a hash of a form that is taken, besides saying
  // what is wrong.
  EXPECT_NE(list.problems[0].find("mkpasswd -m yescrypt or htpasswd -B"), std::string::npos);
}

TEST(CallersFile, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
  // The lines count as 1 comment, 2 empty, 3 blanks, 4 indented comment, 5 Rex Doyle, 6 a
  // commented-out caller and 7 the one without a colon.
  std::string text = std::string("# callers\n\n   \n  # indented comment\nRex Doyle:") +
                     h::kBcrypt + "\n#Tessa Tumble:" + h::kYescrypt + "\nno colon\n";
  CallersList list = ParseCallers(text, "f");
  ASSERT_EQ(list.callers.size(), 1u);
  EXPECT_EQ(list.callers[0].line, 5);
  // A "#" before a whole, valid line takes its caller out, with neither an entry nor a report.
  EXPECT_EQ(list.Find("Tessa Tumble"), nullptr);
  ASSERT_EQ(list.problems.size(), 1u);
  EXPECT_EQ(list.problems[0], "f:7: no colon between a name and a hash");
}

TEST(CallersFile, NamesAreFoundAsTheNameListFindsThem) {
  CallersList list = ParseCallers(std::string("Tessa Tumble:") + h::kYescrypt + "\n", "f");
  // Find trims and folds what was typed, but the entry gives back the name as the file spells it.
  for (const char* typed : {"Tessa Tumble", "TESSA TUMBLE", "tessa tumble", "  Tessa Tumble "}) {
    SCOPED_TRACE(typed);
    ASSERT_NE(list.Find(typed), nullptr);
    EXPECT_EQ(list.Find(typed)->name, "Tessa Tumble");
  }
  // Only a to z are folded, as the name list folds them; the blank inside
  // counts.
  for (const char* typed : {"TessaTumble", "Tessa  Tumble", "Tessa", "Tessa Tumble2"})
    EXPECT_EQ(list.Find(typed), nullptr) << typed;
  // The two UTF-8 bytes C3 A9 become the single byte 82, the form in which a name reaches Find
  // from the login.
  CallersList accented = ParseCallers(std::string("\xC3\xA9mile:") + h::kYescrypt + "\n", "f");
  EXPECT_NE(accented.Find("\x82MILE"), nullptr);  // the e-acute is no letter a to z
  EXPECT_EQ(accented.Find("\x90MILE"), nullptr);  // so its capital is another name
}

TEST(CallersFile, ASecondLineOfANameIsRefusedAndTheFirstCounts) {
  // The names differ only in case and so share a key; the different hashes show which line was
  // kept.
  std::string text =
      std::string("Rex Doyle:") + h::kBcrypt + "\nREX DOYLE:" + h::kTulipBcrypt + "\n";
  CallersList list = ParseCallers(text, "f");
  ASSERT_EQ(list.callers.size(), 1u);
  EXPECT_EQ(list.Find("rex doyle")->hash, h::kBcrypt);
  ASSERT_EQ(list.problems.size(), 1u);
  // The report spells the name as the refused line does, and points to the line that counts.
  EXPECT_EQ(list.problems[0], "f:2: a second line for REX DOYLE: line 1 counts");
}

TEST(CallersFile, ALockedCallerIsKeptWithoutAReportAndLetsNobodyIn) {
  // Both marks are covered: "!" set before a whole hash, and "*" standing alone.
  CallersList list = ParseCallers(std::string("Rex Doyle:!") + h::kBcrypt + "\nSam:*\n", "f");
  ASSERT_EQ(list.callers.size(), 2u);
  EXPECT_TRUE(list.problems.empty());
  EXPECT_TRUE(list.callers[0].locked);
  EXPECT_FALSE(list.AnyoneMayLogIn());
  // A list without entries lets nobody in either, just like one whose callers are all locked.
  EXPECT_FALSE(ParseCallers("# nobody yet\n", "f").AnyoneMayLogIn());
  // One open caller is enough, even after a locked one. The last line has no line end and must
  // still be read.
  EXPECT_TRUE(ParseCallers(std::string("Sam:*\nRex:") + h::kBcrypt, "f").AnyoneMayLogIn());
}

TEST(CallersFile, TenThousandLinesAreReadAndSearchedWithinFiftyMilliseconds) {
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text += "Caller number " + std::to_string(i) + ":" + h::kYescrypt + "\n";
  // The processor time it takes, whatever else the machine is busy with.
  double start = ThreadSeconds();
  // Parsing looks up each name to find second lines, so a search through all entries would make
  // the time grow with the square of the count.
  CallersList list = ParseCallers(text, "f");
  const CallerEntry* last = list.Find("CALLER NUMBER 9999");
  const CallerEntry* none = list.Find("Nobody At All");
  double ms = (ThreadSeconds() - start) * 1000;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->line, 10000);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(list.callers.size(), 10000u);
  // The sanitizers' build takes some ten times as long for everything.
  EXPECT_LT(ms, Sanitized() ? 500.0 : 50.0);
}

// ---------------------------------------------------------------------------

TEST(PasswordCheck, EachTakenFormMatchesItsPasswordOnly) {
  for (const char* hash : {h::kYescrypt, h::kBcrypt, h::kHtpasswdBcrypt, h::kSha512}) {
    SCOPED_TRACE(hash);
    // Empty text means no problem, which is what lets ParseCallers take the hash.
    EXPECT_EQ(HashFormProblem(hash), "");
    EXPECT_TRUE(PasswordMatches("rose garden", hash));
    // The near misses are a changed case, a trailing blank and a cut-off word, so a match on a
    // prefix or a folded password would show.
    for (const char* wrong : {"rose gardeN", "rose garden ", "rose", "", "tulip"})
      EXPECT_FALSE(PasswordMatches(wrong, hash)) << wrong;
  }
  // The password is in UTF-8, the form the login converts to before it checks. The literal is
  // split because a hex escape takes in every hex digit that follows, and the "e" would be read as
  // part of \x9F.
  EXPECT_TRUE(
      PasswordMatches("Gr\xC3\xBC\xC3\x9F"
                      "e",
                      h::kGreetingsBcrypt));
}

TEST(PasswordCheck, AHashThatCannotBeComputedMatchesNothing) {
  // crypt can answer a failure with "*0", so merely comparing its result with the stored text
  // could let such an entry match.
  for (const char* hash : {"*", "!", "", "$y$", "*0"}) EXPECT_FALSE(PasswordMatches("", hash));
}

}  // namespace
}  // namespace wmbls
