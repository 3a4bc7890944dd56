/*
 * Plays whole logins against a scripted caller on a fake line and clock, and checks how each one
 * ends, what was sent and when. A test first queues keys, waits and hang-ups on the rig's world,
 * then calls Run, which hands the line to RunLogin and collects the refusals. The transcript, the
 * send times and the refusals are read afterwards, as times count from the start that Run sets.
 * Two tests reach outside the fakes: the cost test measures real processor time, and the stop test
 * raises a real signal and must put the process's signal state back.
 */
#include "launch/login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "launch/callers_file.h"
#include "launch/login_test_support.h"
#include "platform/signals.h"
#include "testing/platform/fake_platform.h"

namespace wmbls {
namespace {

namespace h = test_hashes;

const std::string kWrong = "Wrong name or password.\r\n";

// Tessa's password is "rose garden" with the default hash and Rex's is "tulip". Lou has the bcrypt
// hash of "rose garden" behind a "!", which locks him out even when he types it.
std::string CallersText(const char* tessaHash = h::kBcrypt) {
  return std::string("# callers of the test board\n") + "Tessa Tumble:" + tessaHash +
         "\nRex Doyle:" + h::kTulipBcrypt + "\nLocked Lou:!" + h::kBcrypt + "\n";
}

int Count(const std::string& text, const std::string& needle) {
  int found = 0;
  // The search goes on one character after each hit, so overlapping hits would count too. Two
  // erasures sent as "\b \b\b \b" still count as 2, since the text between them does not match.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++found;
  return found;
}

// The fake line, with the time of each thing sent on the fake clock.
class TimedLine : public SerialKit {
 public:
  explicit TimedLine(FakeWorld& world) : world_(world) {}
  PortFound OpenPort(const LineSettings& settings) override {
    return world_.serial.OpenPort(settings);
  }
  void ClosePort() override { world_.serial.ClosePort(); }
  void SendString(std::string_view bytes) override {
    // Noted before the bytes are passed on; the fake line still gets them, so its own transcript
    // stays complete.
    sentAt.emplace_back(world_.clock.Monotonic(), std::string(bytes));
    world_.serial.SendString(bytes);
  }
  bool CharWaiting() override { return world_.serial.CharWaiting(); }
  uint8_t ReadChar() override { return world_.serial.ReadChar(); }
  bool CarrierLost() override { return world_.serial.CarrierLost(); }
  void FlushInput() override { world_.serial.FlushInput(); }

  // When each piece was sent.
  std::vector<std::pair<double, std::string>> sentAt;

 private:
  FakeWorld& world_;
};

// A login on the fake line and clock, with the refusals it reports and
// when, in seconds from its start.
struct LoginRig {
  explicit LoginRig(const std::string& callersText = CallersText())
      : callers(ParseCallers(callersText, "callers")) {
    // RunLogin is given a line that is already open, as LogInCaller does it, so the rig opens COM1
    // before any test runs.
    LineSettings com1;
    com1.port = 1;
    world.serial.OpenPort(com1);
  }

  // When each prompt for a name was sent, in seconds from the start.
  std::vector<double> NamePromptTimes() const {
    // Finds a prompt only when "Name: " goes out within a single SendString; a prompt sent in two
    // pieces would be missing here, though the transcript would show it.
    std::vector<double> times;
    for (const auto& [at, bytes] : timed.sentAt)
      if (bytes.find("Name: ") != std::string::npos) times.push_back(at - start);
    return times;
  }

  LoginOutcome Run(double seconds = 60, bool telnet = false) {
    // Must be set before RunLogin, because the refusal callback measures against it through
    // Elapsed.
    start = world.clock.Monotonic();
    LoginSettings settings{"The Test Board", telnet, seconds};
    return RunLogin(line, callers, settings, [this](std::string_view name) {
      refused.emplace_back(name);
      refusedAt.push_back(Elapsed());
    });
  }
  double Elapsed() { return world.clock.Monotonic() - start; }
  const std::string& Sent() const { return world.serial.sent; }

  // The order of these members matters: `timed` and `line` keep references into `world`, and
  // members are built in the order they are declared. The world also serves as the line's waiter.
  FakeWorld world;
  TimedLine timed{world};
  CallersList callers;
  LoginLine line{timed, world.clock, world};
  double start = 0;
  std::vector<std::string> refused;
  std::vector<double> refusedAt;
};

TEST(Login, TheRightNameAndPasswordLetTheCallerInAsTheFilesName) {
  LoginRig rig;
  // Typed in small letters, while the outcome must carry the spelling of the callers file.
  rig.world.Caller("tessa tumble\r").Caller("rose garden\r");
  LoginOutcome outcome = rig.Run();
  EXPECT_EQ(outcome.end, LoginEnd::kIn);
  EXPECT_EQ(outcome.user, "Tessa Tumble");
  EXPECT_TRUE(rig.refused.empty());
  // The banner, the prompts, the name echoed and the password not.
  EXPECT_EQ(rig.Sent(), "\r\nThe Test Board\r\n\r\nName: tessa tumble\r\nPassword: \r\n");
}

TEST(Login, EachEnterOfTheModuleEndsAFieldAndLeavesNothingForTheModule) {
  // CR NUL needs its explicit length of 2, as the NUL would otherwise end the string.
  for (const std::string& enter :
       {std::string("\r"), std::string("\r\n"), std::string("\r\0", 2)}) {
    SCOPED_TRACE(enter.size());
    // Typed ahead in one piece.
    LoginRig rig;
    std::string typed = "Rex Doyle";
    typed += enter;
    typed += "tulip";
    typed += enter;
    rig.world.Caller(typed);
    LoginOutcome outcome = rig.Run();
    EXPECT_EQ(outcome.end, LoginEnd::kIn);
    EXPECT_EQ(outcome.user, "Rex Doyle");
    EXPECT_FALSE(rig.world.serial.CharWaiting());
    // The LF or NUL of the last Enter coming a moment after its CR.
    LoginRig late;
    // substr(1) is what follows the CR: empty for CR alone, else the LF or NUL. It arrives 0.02
    // seconds after the password's CR, so the login must still pick it up before it returns.
    late.world.Caller("Rex Doyle" + enter + "tulip\r").After(0.02).Caller(enter.substr(1));
    EXPECT_EQ(late.Run().end, LoginEnd::kIn);
    EXPECT_FALSE(late.world.serial.CharWaiting()) << "the line end was left for the module";
  }
}

TEST(Login, BackspaceAndDeleteTakeBackACharacter) {
  LoginRig rig;
  // Backspace takes one x and DEL the other, leaving "Tes" for "sa Tumble"; in the password
  // "gardem" loses its m and becomes "garden".
  rig.world.Caller("Tesxx\b\x7Fsa Tumble\r").Caller("rose gardem\bn\r");
  EXPECT_EQ(rig.Run().user, "Tessa Tumble");
  EXPECT_EQ(Count(rig.Sent(), "\b \b"), 2);  // the name's; the password's is not shown
  // Taking back more than was typed takes back nothing more.
  LoginRig more;
  // Four erasing keys follow one character: the first removes the R, the other three meet an empty
  // field.
  more.world.Caller("R\b\b\b\x7FRex Doyle\r").Caller("tulip\r");
  EXPECT_EQ(more.Run().user, "Rex Doyle");
}

TEST(Login, ControlKeysNulCtrlCAndCursorKeysAreNotTyped) {
  LoginRig rig;
  // In turn: cursor up, Ctrl-C, F1 as ESC O P, a NUL, a cursor key with parameters, and an Escape
  // alone just before cursor down. That second ESC has to open a new sequence, or "[B" would land
  // in the name.
  const char typed[] = "Tes\x1B[A\x03sa\x1BOP Tum\0ble\x1B[1;5C\x1B\x1B[B\r";
  // The size less one keeps the NUL inside the text and drops only the one that ends the literal.
  rig.world.Caller(std::string(typed, sizeof typed - 1)).Caller("rose\x03 garden\r");
  LoginOutcome outcome = rig.Run();
  EXPECT_EQ(outcome.end, LoginEnd::kIn);
  EXPECT_EQ(rig.Sent().find("Name: Tessa Tumble\r\n"), rig.Sent().find("Name: "));
}

TEST(Login, SilenceEndsTheLoginAfterItsTime) {
  LoginRig rig;
  EXPECT_EQ(rig.Run().end, LoginEnd::kTimeUp);
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 60.0);
  LoginRig shorter;
  EXPECT_EQ(shorter.Run(15).end, LoginEnd::kTimeUp);
  EXPECT_DOUBLE_EQ(shorter.Elapsed(), 15.0);
  EXPECT_EQ(LoginFarewell(LoginEnd::kTimeUp),
            "\r\n\r\nThe time to log in is up. Please call again.\r\n");
}

TEST(Login, TheTimeHoldsForACallerWhoKeepsTyping) {
  LoginRig rig;
  // The keys run on to 80 seconds, so they are still coming when the 60 are up. A limit that began
  // anew with each key would not have ended the login by then.
  for (int i = 0; i < 40; ++i) rig.world.After(2).Caller("x");
  EXPECT_EQ(rig.Run().end, LoginEnd::kTimeUp);
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 60.0);
  // And through wrong tries and their pauses.
  LoginRig tries;
  // The name comes at 20 seconds and the wrong password at 40, which is the one refusal. The
  // second name comes at 55, and its password would come at 65, after the end.
  tries.world.After(20).Caller("Rex Doyle\r").After(20).Caller("rose\r");
  tries.world.After(15).Caller("Rex Doyle\r").After(10).Caller("rose\r");
  EXPECT_EQ(tries.Run().end, LoginEnd::kTimeUp);
  EXPECT_DOUBLE_EQ(tries.Elapsed(), 60.0);
  EXPECT_EQ(tries.refused.size(), 1u);
}

TEST(Login, TenKilobytesWithoutAnEnterFillTheNameAndNoMore) {
  LoginRig rig;
  rig.world.Caller(std::string(10240, 'a'));
  EXPECT_EQ(rig.Run().end, LoginEnd::kTimeUp);
  // The echo shows what the field took: a run of the full length must be there, and none that is
  // one longer.
  EXPECT_NE(rig.Sent().find("Name: " + std::string(kMostNameCharacters, 'a')), std::string::npos);
  EXPECT_EQ(rig.Sent().find(std::string(kMostNameCharacters + 1, 'a')), std::string::npos);
  // A name of 30 characters goes in whole, and the 31st is not taken.
  std::string thirty(30, 'N');
  LoginRig full(std::string("# one\n") + thirty + ":" + h::kTulipBcrypt + "\n");
  full.world.Caller(thirty + "NNN\r").Caller("tulip\r");
  EXPECT_EQ(full.Run().user, thirty);
}

TEST(Login, ThreeWrongTriesArePausedOneThenTwoSecondsAndEndTheCall) {
  LoginRig rig;
  // Each try is typed once the pause before it is over.
  rig.world.After(3).Caller("Tessa Tumble\r").Caller("rose gardens\r");
  // The first refusal is at 3 seconds, so the second prompt comes at 4 and this is typed at 4.5.
  // That refusal puts the third prompt at 6.5, and the last try is typed at 7. Keys sent within a
  // pause would be dropped.
  rig.world.After(1.5).Caller("Tessa Tumble\r").Caller("rose gardens\r");
  rig.world.After(2.5).Caller("Tessa Tumble\r").Caller("rose gardens\r");
  LoginOutcome outcome = rig.Run();
  EXPECT_EQ(outcome.end, LoginEnd::kRefused);
  EXPECT_EQ(outcome.user, "");
  EXPECT_EQ(rig.refused, std::vector<std::string>(3, "Tessa Tumble"));
  ASSERT_EQ(rig.refusedAt.size(), 3u);
  EXPECT_DOUBLE_EQ(rig.refusedAt[0], 3.0);
  std::vector<double> prompts = rig.NamePromptTimes();
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_DOUBLE_EQ(prompts[1] - rig.refusedAt[0], 1.0);
  EXPECT_DOUBLE_EQ(prompts[2] - rig.refusedAt[1], 2.0);
  EXPECT_DOUBLE_EQ(rig.Elapsed(), rig.refusedAt[2]);  // no pause after the last
  EXPECT_EQ(Count(rig.Sent(), kWrong), 3);
  EXPECT_EQ(Count(rig.Sent(), "Name: "), 3);
  EXPECT_EQ(rig.Sent().find("rose"), std::string::npos);
  EXPECT_EQ(LoginFarewell(LoginEnd::kRefused), "\r\nThree wrong tries. Goodbye.\r\n");
}

TEST(Login, WhatIsTypedInAPauseIsDropped) {
  LoginRig rig;
  rig.world.Caller("Rex Doyle\r").Caller("rose\r");
  // A complete, correct login for Tessa: had it been kept, the outcome would name her and not Rex.
  // The next keys come at 1.5 seconds, after the pause has ended at 1.
  rig.world.After(0.5).Caller("Tessa Tumble\rrose garden\r");  // while the first pause lasts
  rig.world.After(1).Caller("Rex Doyle\r").Caller("tulip\r");
  LoginOutcome outcome = rig.Run();
  EXPECT_EQ(outcome.end, LoginEnd::kIn);
  EXPECT_EQ(outcome.user, "Rex Doyle");
  EXPECT_EQ(rig.refused.size(), 1u);
}

TEST(Login, AnUnknownNameALockedOneAndAWrongPasswordGetTheSameAnswer) {
  // Names of one length, so that the transcripts differ only in the echo.
  std::vector<std::string> transcripts;
  for (const std::string name : {"Tessa Tumble", "Nobody There", "Locked Lou"}) {
    LoginRig rig;
    for (double pause : {0.0, 1.5, 2.5})
      rig.world.After(pause).Caller(name + "\r").Caller("rose garden?\r");
    EXPECT_EQ(rig.Run().end, LoginEnd::kRefused);
    EXPECT_EQ(rig.refused, std::vector<std::string>(3, name));
    std::string sent = rig.Sent();
    // With each echo replaced, names of different lengths compare equal too. The search can start
    // from the front each time, as "<name>" contains none of the names.
    for (size_t at = sent.find(name); at != std::string::npos; at = sent.find(name))
      sent.replace(at, name.size(), "<name>");
    transcripts.push_back(sent);
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
  EXPECT_EQ(transcripts[0], transcripts[2]);
  // A locked caller's right password does not let them in either.
  LoginRig locked;
  locked.world.Caller("Locked Lou\r").Caller("rose garden\r");
  // One try leaves the login waiting for another, so the short limit ends it.
  locked.Run(10);
  EXPECT_EQ(locked.refused, std::vector<std::string>{"Locked Lou"});
}

// The processor time of one try with `name`, which is refused.
double TryCost(const std::string& name) {
  LoginRig rig(CallersText(h::kYescrypt));
  rig.world.Caller(name + "\r").Caller("not the password\r");
  // Started after the rig is built, so that parsing the callers is not counted.
  double start = ThreadSeconds();
  // Half a second runs out within the first pause of one second, so exactly one try is paid for.
  rig.Run(0.5);
  double cost = ThreadSeconds() - start;
  EXPECT_EQ(rig.refused.size(), 1u);
  return cost;
}

TEST(Login, AnUnknownNameCostsWhatAWrongPasswordDoes) {
  std::vector<double> known, unknown;
  for (int i = 0; i < 7; ++i) {
    // The two kinds take turns, so that a change in the machine's speed falls on both alike.
    known.push_back(TryCost("Tessa Tumble"));
    unknown.push_back(TryCost("Nobody Known"));
  }
  std::sort(known.begin(), known.end());
  std::sort(unknown.begin(), unknown.end());
  // Index 3 of 7 sorted values is the median, which a single slow run does not move. If unknown
  // names skipped the hashing, the ratio would fall towards 0 and the answer's delay would tell
  // which names exist.
  double ratio = unknown[3] / known[3];
  EXPECT_GT(ratio, 0.8) << known[3] << " s against " << unknown[3] << " s";
  EXPECT_LT(ratio, 1.2) << known[3] << " s against " << unknown[3] << " s";
}

TEST(Login, AHangUpEndsTheLoginWhereverItComes) {
  struct Case {
    const char* where;
    std::vector<std::string> before;
  };
  for (const Case& c : std::vector<Case>{{"at the name", {"Tessa Tu"}},
                                         {"at the password", {"Tessa Tumble\r", "rose"}},
                                         {"in a pause", {"Tessa Tumble\r", "rose\r"}}}) {
    SCOPED_TRACE(c.where);
    LoginRig rig;
    for (const std::string& bytes : c.before) rig.world.Caller(bytes);
    rig.world.After(0.5).DropCarrier();
    EXPECT_EQ(rig.Run().end, LoginEnd::kHungUp);
    // In the pause case the carrier drops at 0.5 of a one-second pause, so this also shows that
    // the pause is cut short and not waited out.
    EXPECT_LT(rig.Elapsed(), 1.0);
  }
  EXPECT_EQ(LoginFarewell(LoginEnd::kHungUp), "");
}

TEST(Login, AnEmptyNameIsAskedForAgainAndCountsNoTry) {
  LoginRig rig;
  // Neither the empty name nor the one of blanks leads to a refusal; each only brings a new
  // prompt, which with Rex's makes three.
  rig.world.Caller("\r").Caller("   \r").Caller("Rex Doyle\r").Caller("tulip\r");
  EXPECT_EQ(rig.Run().user, "Rex Doyle");
  EXPECT_EQ(Count(rig.Sent(), "Name: "), 3);
  EXPECT_TRUE(rig.refused.empty());
}

TEST(Login, ATelnetBannerSaysThatThePasswordTravelsUnencrypted) {
  LoginRig rig;
  rig.Run(1, true);
  EXPECT_NE(rig.Sent().find("The Test Board\r\nTelnet carries your password as you type it, "
                            "unencrypted.\r\n"),
            std::string::npos);
}

TEST(Login, AStopSignalEndsTheLogin) {
  InstallStopSignals();
  // A stop request outlasts the login it ended, so one left from before would stop this login too
  // early.
  ClearStopRequest();
  LoginRig rig;
  // Raised in the middle of the name, with no Enter typed. The handlers must be in place by then,
  // as SIGTERM's default action would end the test program.
  rig.world.Caller("Tessa").Do([] { std::raise(SIGTERM); });
  EXPECT_EQ(rig.Run().end, LoginEnd::kStopped);
  ClearStopRequest();
  // Signal handlers belong to the whole process, so the defaults are put back for the tests that
  // follow.
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
}

TEST(Login, TheRefusalLineNamesTimeAddressAndNameInThatOrder) {
  struct Case {
    std::string name, shown;
  };
  // Quotes and backslashes get a backslash, control characters become \x and two hex digits. The
  // last name tries to close its quotes and add an address of its own; escaped, it stays inside
  // the quoted name.
  for (const Case& c : std::vector<Case>{
           {"Tessa Tumble", "Tessa Tumble"},
           {"say \"x\" \\ y", "say \\\"x\\\" \\\\ y"},
           {"Zo\x89", "Zo\xC3\xAB"},  // code page 437 shown in UTF-8
           {"a\x01z\x7F", "a\\x01z\\x7F"},
           {"x\" from 10.9.8.7 port 1", "x\\\" from 10.9.8.7 port 1"},
       }) {
    EXPECT_EQ(LoginRefusedLine("2026-12-22T10:00:00+01:00", "192.0.2.7 port 51234", c.name),
              "2026-12-22T10:00:00+01:00 wmbls-launch: login refused from 192.0.2.7 port 51234: "
              "name \"" +
                  c.shown + "\"");
  }
}

}  // namespace
}  // namespace wmbls
