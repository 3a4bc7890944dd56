// Whole visits through the shop's three locations: the screens, the
// prompt, and what every key does at every location.
#include <gtest/gtest.h>

#include "common/text.h"
#include "shop/location_loop.h"
#include "testing/host/shop_fixture.h"

namespace wmbls {
namespace {

// Drives whole visits on the fake host with scripted keys and compares the bytes sent to the
// caller. Expected text is built here with backtick colour codes and turned into terminal bytes by
// Ansi before comparing. Key n, counting from 0, is the index used throughout: After(n) holds what
// was sent between that key and the next one, and LocationAt(n) is the place the caller was in
// when it was typed. Adding or removing a key in a script therefore shifts the later indexes. The
// files left behind by the visit are checked once Run has returned.
const std::string kClear = "\x1b[2J\x1b[1;1H";
// The byte C4 is the horizontal line of code page 437, repeated 75 times. The line break is part
// of the constant, so whatever follows starts in the first column.
const std::string kSeparator = "`6" + std::string(75, '\xC4') + "\r\n";
const std::string kNotAFeature =
    "`9That doesn't appear to be a feature, documented or otherwise, of this IGM.\r\n";
const std::string kOutsideMenu =
    "`9  (`!E`9)`3nter the Wimblestall        `9(`!*`9)`3Return to the Elevator\r\n";
const std::string kCounterMenu =
    "`9  (`!G`9)`3aze at Greeting Cards        `9(`!R`9)`3eturn to the Hallway\r\n"
    "`9  (`!T`9)`3alk to Glitch                `9(`!E`9)`3nter the Weird Spinning Door\r\n"
    "`9  (`!B`9)`3uy a gift for somebody       `9(`!L`9)`3ook at a Patient Listing\r\n";

std::string Header(const std::string& name) {
  return "`9The `2W`9imblestall of `2G`9limmerfold: `71.0a `8-- `7Location: `%" + name + "\r\n";
}

// The last character of `keys` is the one shown highlighted, and it is what Enter stands for:
// "SE*" becomes `3SE`!* inside the brackets. `keys` must not be empty. The default time and money
// are those of an untouched fixture, so a test that sets the clock or spends money has to pass its
// own or compare less of the prompt.
std::string Prompt(const std::string& keys, const std::string& time = "25:00",
                   const std::string& money = "1000") {
  return "`9 Time Left: `2" + time + "`7 - `9 Crazy Bucks: `2" + money +
         "`7 - `9 Your Command? `7`1[`3" + keys.substr(0, keys.size() - 1) + "`!" +
         keys.substr(keys.size() - 1) + "`1]: `$";
}

std::string OutsidePrompt() { return Prompt("SE*"); }
// R is last because Enter at the counter goes back to the hallway, just as 0 is last below because
// Enter there cancels the purchase.
std::string CounterPrompt() { return Prompt("BELTGR"); }
std::string BuyingPrompt() { return Prompt("12340"); }

// A location screen as the last one drawn in `bytes`: after the last
// clear, its header and separator, a text of `textLines` lines, then a
// separator, the menu, a separator and the prompt. Returns the text.
std::string ExpectScreen(const std::string& bytes, const std::string& name, int textLines,
                         const std::string& menu, const std::string& prompt) {
  // Searching from the end lets callers pass bytes that hold several screens, such as a stats page
  // followed by the redraw; what comes before the last clear is ignored.
  size_t clear = bytes.rfind(kClear);
  EXPECT_NE(clear, std::string::npos) << "no screen drawn";
  if (clear == std::string::npos) return {};
  std::string screen = bytes.substr(clear + kClear.size());
  std::string top = Ansi(Header(name) + kSeparator);
  // The prompt closes the expected bytes, so any output after it fails the comparison. Callers
  // must cut `bytes` right behind the prompt.
  std::string bottom = Ansi(kSeparator + menu + kSeparator + prompt);
  EXPECT_EQ(screen.substr(0, top.size()), top);
  EXPECT_GE(screen.size(), top.size() + bottom.size());
  // Returning here keeps the length subtraction below from wrapping around when the screen is too
  // short to hold both ends. EXPECT is used with a plain return because gtest's ASSERT macros need
  // a function that returns void.
  if (screen.size() < top.size() + bottom.size()) return {};
  EXPECT_EQ(screen.substr(screen.size() - bottom.size()), bottom);
  std::string text = screen.substr(top.size(), screen.size() - top.size() - bottom.size());
  // Counts line breaks, not pieces between them, so six lines mean six "\r\n" pairs. The search
  // resumes two bytes on, past the pair just found.
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(textLines)) << text;
  // The text has to end in a break, or the separator under it would start in the middle of a line.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  return text;
}

void ExpectOutside(const std::string& bytes) {
  ExpectScreen(bytes, "Outside the Shop", 6, kOutsideMenu, OutsidePrompt());
}
void ExpectCounter(const std::string& bytes) {
  ExpectScreen(bytes, "By the Sales Counter", 6, kCounterMenu, CounterPrompt());
}
// The trailing `% belongs to the place name: it sets the colour back after the player's name,
// which may carry colour codes of its own.
void ExpectBuyingForAlice(const std::string& bytes) {
  ExpectScreen(bytes, "Buying a Gift for Alice`%", 3, kOtherSexMenu, BuyingPrompt());
}

// The start of `bytes` as long as `expected`, for comparing beginnings.
std::string Prefix(const std::string& bytes, const std::string& expected) {
  return bytes.substr(0, expected.size());
}

// What follows a key that the loop answers with the prompt alone.
std::string EchoAndBreaks(const std::string& key) { return (key == "\r" ? "" : key) + "\r\n\r\n"; }

class ShopLoop : public ::testing::Test {
 protected:
  ShopLoop() : run(host), keys(run) {}
  std::string TimeLeft() { return host.Read(host.hostDir + "TimeLeft.0"); }
  // Types the keys that take the caller from outside to Alice's purchase
  // screen.
  void ChooseAlice() { keys.Type({"B", "a", "l", "i", "\r", "Y"}); }

  // The order of these members matters: `run` is built from `host` and `keys` from `run`, and C++
  // constructs members in the order they are declared.
  HostFixture host;
  VisitRun run;
  KeyLog keys;
};

TEST_F(ShopLoop, OutsideTheShopAfterTheTitle) {
  keys.Type({"x", "*"});
  run.Run();
  std::string text =
      ExpectScreen(keys.After(0), "Outside the Shop", 6, kOutsideMenu, OutsidePrompt());
  // rfind with position 0 can match nowhere but at the start, so this asks whether the text begins
  // with the line.
  EXPECT_EQ(text.rfind(Ansi("`9 A spiraling sign above the door to the"), 0), 0u);
  EXPECT_NE(text.find(Ansi("`3 'Wimblestall of Glimmerfold'")), std::string::npos);
  EXPECT_EQ(keys.LocationAt(1), PlaceName(ShopPlace::kOutside));
}

TEST_F(ShopLoop, ThePromptShowsTheTimeLeftWithTwoDigitSeconds) {
  // The file holds minutes and then seconds on separate lines; 3 and 7 must appear as 3:07, not
  // 3:7.
  host.WriteTimeLeft("3\r\n7\r\n");
  keys.Type({"x", "*"});
  run.Run();
  std::string prompt = Ansi(Prompt("SE*", "3:07"));
  std::string shown = keys.After(0);
  EXPECT_EQ(shown.substr(shown.size() - prompt.size()), prompt);
}

TEST_F(ShopLoop, StarAndEnterOutsideLeaveTheModule) {
  for (const std::string key : {"*", "\r"}) {
    // A visit rewrites the host's files, so each key gets a host of its own instead of the
    // fixture's.
    HostFixture fresh;
    VisitRun visit(fresh);
    KeyLog log(visit);
    log.Type({"x", key});
    visit.Run();
    EXPECT_EQ(log.After(1), EchoAndBreaks(key) + "\r\n") << "key " << int(key[0]);
    EXPECT_EQ(fresh.Read(fresh.hostDir + "TimeLeft.0"), " 25 \r\n 0 \r\n");
    EXPECT_EQ(fresh.PlayerBytes(1)[48], ' ');  // no longer inside
  }
}

// A terminal that sends CR LF for Enter: one default key, and the line
// feed reaches no later prompt.
TEST_F(ShopLoop, CrLfAtThePromptIsOneEnter) {
  keys.Type({"x", "E", "\r\n", "*"});
  run.Run();
  EXPECT_EQ(keys.LocationAt(3), PlaceName(ShopPlace::kOutside));
  ExpectOutside(keys.After(2));
  EXPECT_EQ(run.Sent().find(Ansi(kNotAFeature)), std::string::npos);
  // If the line feed counted as a second Enter, it would leave the module from outside and the "*"
  // would never be read, so the script must be used up.
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(ShopLoop, KeysWithoutACommandOutsideShowTheNotAFeatureLine) {
  // S is offered in the prompt outside and still has no command there. G, T, L and B work at the
  // counter but not here.
  const std::vector<std::string> idle = {"S", "s", "R", "G", "T", "L", "B", "1", "0", "z", "#"};
  keys.Type("x");
  for (const std::string& key : idle) keys.Type(key);
  keys.Type("*");
  run.Run();
  for (size_t i = 0; i < idle.size(); ++i) {
    // An exact match, so it also proves that the screen is not drawn again: the answer is the
    // echo, the line and a new prompt. The offset of 1 skips the "x" that leaves the title.
    EXPECT_EQ(keys.After(1 + i), EchoAndBreaks(idle[i]) + Ansi(kNotAFeature + OutsidePrompt()))
        << idle[i];
    EXPECT_EQ(keys.LocationAt(1 + i), PlaceName(ShopPlace::kOutside));
  }
}

TEST_F(ShopLoop, QuestionMarkAndStatsRedrawEveryLocation) {
  keys.Type({"x", "?", "V", "k"});  // outside
  // The stats page waits for a key, so "k" follows each V, and the redraw belongs to the answer to
  // "k". Outside uses keys 1 to 3 and the counter 4 to 7.
  keys.Type({"E", "?", "v", "k"});  // counter
  ChooseAlice();
  keys.Type({"?", "V", "k", "0", "R", "*"});  // buying, back to the counter, out
  run.Run();
  const std::string statsTitle = Ansi("`0                          Quorvex: `!Your Stats\r\n");
  // Outside.
  EXPECT_EQ(Prefix(keys.After(1), "?\r\n\r\n" + kClear), "?\r\n\r\n" + kClear);
  ExpectOutside(keys.After(1));
  EXPECT_NE(keys.After(2).find(statsTitle), std::string::npos);
  ExpectOutside(keys.After(3));
  // By the counter.
  ExpectCounter(keys.After(4));
  EXPECT_EQ(Prefix(keys.After(5), "?\r\n\r\n" + kClear), "?\r\n\r\n" + kClear);
  ExpectCounter(keys.After(5));
  EXPECT_NE(keys.After(6).find(statsTitle), std::string::npos);
  ExpectCounter(keys.After(7));
  // Buying, for the same recipient every time.
  ExpectBuyingForAlice(keys.After(13));
  ExpectBuyingForAlice(keys.After(14));
  EXPECT_NE(keys.After(15).find(statsTitle), std::string::npos);
  ExpectBuyingForAlice(keys.After(16));
  EXPECT_EQ(keys.LocationAt(16), PlaceName(ShopPlace::kBuying));
  ExpectCounter(keys.After(17));
  ExpectOutside(keys.After(18));
}

TEST_F(ShopLoop, TheCounterGreetsTheCallerAsDudeOrBabe) {
  struct Case {
    std::string bbsUser, address;
  } cases[] = {{"Bob Jones", "Dude"}, {"Alice Smith", "Babe"}};
  // The two cases differ in nothing but the caller's name in the modem file.
  for (const Case& c : cases) {
    HostFixture fresh;
    fresh.WriteModem(c.bbsUser);
    VisitRun visit(fresh);
    KeyLog log(visit);
    log.Type({"x", "E", "R", "*"});
    visit.Run();
    std::string text = ExpectScreen(log.After(1), "By the Sales Counter", 6, kCounterMenu,
                                    Prompt("BELTGR", "25:00", "1000"));
    std::vector<std::string> lines;
    // Cuts the text at each "\r\n" and drops the break. The count is asserted afterwards because
    // the checks below index into the vector.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 6u);
    auto endsWith = [](const std::string& line, const std::string& tail) {
      return line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail;
    };
    EXPECT_EQ(lines[0].rfind(Ansi("`6 'Welcome to the Wimblestall,' `9greets the sales clerk."), 0),
              0u);
    EXPECT_TRUE(endsWith(lines[2], Ansi("`6'Hey... " + c.address + "...' `9he says, then forgets")))
        << lines[2];
    EXPECT_TRUE(
        endsWith(lines[3], Ansi("`6'Bummer.  Oh well, " + c.address + ", they call me Glitch")))
        << lines[3];
  }
}

TEST_F(ShopLoop, EveryCommandAtTheCounter) {
  // Glitch's survey was taken today already, so talking to him asks
  // nothing; popularity and intelligence are 0.
  PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
  bobby.moduleArea[18] = '2';  // the day digit of 12-22
  host.WritePlayers({bobby, MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7)});
  keys.Type({"x", "E"});
  // "*" leaves the module from outside but is no command at the counter.
  const std::vector<std::string> idle = {"*", "S", "1", "z"};
  for (const std::string& key : idle) keys.Type(key);  // 2..5
  keys.Type({"E", "G"});                               // 6, 7: turned away
  keys.Type({"T", "?"});                               // 8, 9: the talk, then a key
  keys.Type({"L", "k"});                               // 10, 11: the listing and its key
  keys.Type({"B", "\r"});                              // 12, 13: nobody named
  keys.Type({"r", "e", "\r", "*"});                    // 14..17
  run.Run();
  for (size_t i = 0; i < idle.size(); ++i)
    EXPECT_EQ(keys.After(2 + i), EchoAndBreaks(idle[i]) + Ansi(kNotAFeature + CounterPrompt()))
        << idle[i];
  for (size_t i : {6, 7}) {
    std::string shown = keys.After(i);
    EXPECT_EQ(shown.find(kClear), std::string::npos) << i;  // the prompt, not the screen
    std::string prompt = Ansi(CounterPrompt());
    EXPECT_EQ(shown.substr(shown.size() - prompt.size()), prompt);
  }
  EXPECT_NE(keys.After(6).find("not yet ready."), std::string::npos);
  EXPECT_NE(keys.After(7).find("(You need Popularity of 9)"), std::string::npos);
  // The two answers are joined because the talk runs over both keys; the check looks at the last
  // screen in them, whichever key it began after.
  ExpectCounter(keys.After(8) + keys.After(9));
  EXPECT_NE(keys.After(10).find("Cast of Crazies"), std::string::npos);
  ExpectCounter(keys.After(11));
  EXPECT_NE(
      keys.After(13).find(Ansi("`9Glitch tells you that he has never seen that patient.\r\n") +
                          Ansi(CounterPrompt())),
      std::string::npos);
  // Naming nobody returns to the prompt without drawing the counter again, unlike cancelling on
  // the purchase screen.
  EXPECT_EQ(keys.After(13).find(kClear), std::string::npos);
  ExpectOutside(keys.After(14));  // "r"
  ExpectCounter(keys.After(15));  // "e"
  EXPECT_EQ(Prefix(keys.After(16), "\r\n\r\n" + kClear), "\r\n\r\n" + kClear);
  ExpectOutside(keys.After(16));  // Enter at the counter goes back to the hallway
  EXPECT_EQ(keys.LocationAt(17), PlaceName(ShopPlace::kOutside));
}

TEST_F(ShopLoop, EveryKeyButTheGiftsCancelsThePurchase) {
  keys.Type({"x", "E"});
  // 5 is the first digit past the four gifts, and R cancels here although it means the hallway at
  // the counter.
  const std::vector<std::string> cancels = {"0", "\r", "5", "x", "*", "R"};
  for (const std::string& key : cancels) {
    ChooseAlice();
    keys.Type(key);
  }
  keys.Type({"R", "*"});
  run.Run();
  for (size_t i = 0; i < cancels.size(); ++i) {
    // A round is seven keys, six from ChooseAlice and one that cancels, and the first starts at
    // key 2. For the second round `at` is 9: the purchase screen follows key 14 and the cancelling
    // key is 15.
    size_t at = 2 + i * 7;
    ExpectBuyingForAlice(keys.After(at + 5));
    EXPECT_EQ(keys.LocationAt(at + 6), PlaceName(ShopPlace::kBuying));
    std::string start = EchoAndBreaks(cancels[i]) + kClear;
    EXPECT_EQ(Prefix(keys.After(at + 6), start), start) << int(cancels[i][0]);
    ExpectCounter(keys.After(at + 6));
  }
  // The money field is eight bytes, padded with blanks on the right.
  EXPECT_EQ(host.PlayerBytes(1).substr(15, 8), "1000    ");  // nothing bought
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.2"));
}

TEST_F(ShopLoop, TheRecordIsWrittenBeforeEveryPrompt) {
  std::vector<size_t> writes;
  auto note = [&] { writes.push_back(run.recorder.writes.size()); };
  // Each note runs when the script gets to it, after the answer to the key before it. "S" has no
  // command outside, so its step shows that the record is saved even when the prompt comes back
  // without a redraw.
  run.world.Caller("x").Do(note).Caller("?").Do(note).Caller("S").Do(note).Caller("*");
  run.Run();
  ASSERT_EQ(writes.size(), 3u);
  // One write at start-up, then one before each prompt.
  EXPECT_EQ(writes[0], 2u);
  EXPECT_EQ(writes[1], 3u);
  EXPECT_EQ(writes[2], 4u);
  // The entry names the file, the offset and the length: 240 bytes from the start, which is the
  // caller's record, the first one.
  EXPECT_NE(run.recorder.writes[1].find("PLAYERS.DAT@0+240"), std::string::npos);
}

TEST_F(ShopLoop, TheSysopEndingAChatRedrawsTheLocation) {
  // The same local key opens and closes the chat, and the caller's "hello" falls between the two.
  run.world.Caller("x").Key("\x14").Caller("hello").Key("\x14").Caller("*");
  run.Run();
  std::string sent = run.Sent();
  size_t banner = sent.find(Ansi("`%     Doctor Hammer `$has broken in to `%chat"));
  ASSERT_NE(banner, std::string::npos);
  size_t redraw = sent.find(kClear, banner);
  ASSERT_NE(redraw, std::string::npos);
  // Output goes on after "*", so the bytes are cut just behind the first outside prompt that
  // follows the redraw.
  ExpectOutside(
      sent.substr(0, sent.find(Ansi(OutsidePrompt()), redraw) + Ansi(OutsidePrompt()).size()));
}

// The whole purchase as the caller makes it at the counter.
class GiftVisit : public ::testing::Test {
 protected:
  GiftVisit() : run(host), keys(run) {}
  HostFixture host;
  VisitRun run;
  KeyLog keys;
};

TEST_F(GiftVisit, BuyingARoseForAlice) {
  keys.Type({"x", "E", "B", "a", "l", "i", "\r", "Y"});  // 0..7
  keys.Type({"2", "Y", "k"});                            // 8..10
  keys.Type({"R", "*"});                                 // 11, 12
  run.Run();
  EXPECT_EQ(keys.LocationAt(8), PlaceName(ShopPlace::kBuying));
  EXPECT_EQ(keys.LocationAt(11), PlaceName(ShopPlace::kCounter));
  // The rose costs 300: 1000 becomes 700 in the prompt, and the same sum is in the saved record
  // below.
  std::string prompt = Ansi("`9 Time Left: `225:00`7 - `9 Crazy Bucks: `2700`7 - ");
  EXPECT_NE(keys.After(10).find(prompt), std::string::npos);
  std::string record = host.PlayerBytes(1);
  EXPECT_EQ(record.substr(15, 8), "700     ");
  EXPECT_EQ(record[110 + 13], '2');  // the day mark of 12-22
  // The number in the file name is the recipient's record, 2 for Alice.
  EXPECT_EQ(SplitLines(host.Read(host.moduleDir + "FLIRT.2")).size(), 5u);
}

TEST_F(GiftVisit, AfterSayingNoTheCallerMayShopAgainTheSameDay) {
  keys.Type({"x", "E", "B", "a", "l", "i", "\r", "Y", "1", "N"});  // 0..9
  // Refusing at key 9 returns to the counter, so B at key 10 asks for a name again. Enter then
  // names nobody, which leaves the counter prompt ready for R.
  keys.Type({"B", "\r", "R", "*"});                                // 10..13
  run.Run();
  EXPECT_EQ(keys.LocationAt(10), PlaceName(ShopPlace::kCounter));
  EXPECT_NE(keys.After(10).find(Ansi("`3Who are you shopping for?")), std::string::npos);
  // The day mark stays blank, since it is a completed purchase that uses up the day.
  EXPECT_EQ(host.PlayerBytes(1)[110 + 13], ' ');
}

TEST_F(GiftVisit, ASecondPurchaseTheSameDayIsTurnedAway) {
  keys.Type({"x", "E", "B", "a", "l", "i", "\r", "Y", "1", "Y", "k"});  // 0..10
  keys.Type({"B", "R", "*"});                                           // 11..13
  run.Run();
  // The whole answer is compared, which shows that no name is asked for; R at key 12 is therefore
  // read as a counter command.
  EXPECT_EQ(keys.After(11),
            Ansi("B\r\n\r\n`9Glitch says he has more important customers to attend to.  "
                 "Sorry.\r\n`9 Time Left: `225:00`7 - `9 Crazy Bucks: `2700`7 - `9 Your "
                 "Command? `7`1[`3BELTG`!R`1]: `$"));
}

}  // namespace
}  // namespace wmbls
