// End-to-end: build/wmbls run as a process in a host directory, the caller
// on a pseudo-terminal named by WMBLS_COM1, the sysop's terminal either
// absent or a second pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/host/host_fixture.h"
#include "testing/platform/pty_pair.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

class ModuleProcess {
 public:
  // The caller reads the line at the master side of `pty_`.
  ModuleProcess() { line_.fd = pty_.master(); }
  ~ModuleProcess() {
    child_.Kill();
    if (sysop_.fd >= 0) close(sysop_.fd);
  }

  // Starts wmbls in `host`'s directory. With `onTerminal` its standard input
  // and output are a pseudo-terminal (the sysop's); otherwise /dev/null.
  void Start(const HostFixture& host, bool onTerminal, const std::string& com1 = "") {
    std::string device = com1.empty() ? pty_.slavePath() : com1;
    sysop_.fd = child_.Start(
        {std::string(WMBLS_BINARY_DIR) + "/wmbls", "N0", "#" + host.moduleDir}, host.hostDir,
        [&] {
          setenv("WMBLS_COM1", device.c_str(), 1);
          if (!onTerminal) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
          }
        },
        onTerminal);
  }

  // Waits until the caller has received `text` (`times` times).
  bool CallerSees(const std::string& text, double seconds = 10, int times = 1) {
    return WaitFor(line_, text, seconds, times);
  }
  bool SysopSees(const std::string& text, double seconds = 10) {
    return WaitFor(sysop_, text, seconds);
  }
  void CallerTypes(const std::string& bytes) const {
    ASSERT_EQ(write(line_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void SysopTypes(const std::string& bytes) const {
    ASSERT_EQ(write(sysop_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    pty_.CloseMaster();
    line_.fd = -1;
  }
  void Signal(int signal) const { child_.Signal(signal); }

  // The wait status once the program has ended, or -1 after `seconds`.
  int Ended(double seconds) {
    return child_.Ended(seconds, [this](int ms) {
      line_.Pump(ms);
      sysop_.Pump(0);
    });
  }

  const std::string& caller() const { return line_.text; }
  const std::string& sysop() const { return sysop_.text; }
  const std::string& errors() const { return child_.errors(); }

 private:
  bool WaitFor(OutputReader& reader, const std::string& text, double seconds, int times = 1) {
    auto start = SteadyClock::now();
    while (reader.Count(text) < times) {
      if (SecondsSince(start) > seconds) return false;
      reader.Pump(20);
      if (&reader != &line_) line_.Pump(0);
      if (&reader != &sysop_) sysop_.Pump(0);
      child_.PumpErrors();
    }
    return true;
  }

  PtyPair pty_;  // the caller's line
  OutputReader line_;
  OutputReader sysop_;
  ModuleChild child_;
};

constexpr char kPrompt[] = "PresS AnY KeY To ContinuE";

// Every file under a directory, by path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string path = entry.path().string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[path.substr(root.size())] = bytes.str();
  }
  return files;
}

// The fixture's root: the directory that holds host/, data/ and module/.
std::string RootOf(const HostFixture& host) {
  return host.hostDir.substr(0, host.hostDir.size() - std::string("host/").size());
}

// The files that changed, were added or were removed between two looks.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : before) {
    auto now = after.find(path);
    if (now == after.end() || now->second != bytes) changed.push_back(path);
  }
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) changed.push_back(path);
  return changed;
}

TEST(WmblsProcess, RemoteCallerSeesTheTitleAndLeaves) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  EXPECT_NE(module.caller().find("\x1b[1;34;40mWelcome to the shop"), std::string::npos);
  module.CallerTypes("x");
  ASSERT_TRUE(module.CallerSees(" Your Command? ")) << module.caller() << module.errors();
  module.CallerTypes("*");  // leaves from outside the shop
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  // The echo of the key, then light grey, 35 backspaces and a line break,
  // every byte as the module sent it (code page 437, CR LF untouched).
  std::string expected = std::string(kPrompt) +
                         "\xaf\x1b[0;37;40m\xaf\x1b[1;37;40m\xaf"
                         "x" +
                         "\x1b[0;37;40m" + std::string(35, '\b') + "\r\n";
  EXPECT_NE(module.caller().find(expected), std::string::npos);
}

TEST(WmblsProcess, MissingFossilDeviceEndsWithTheSysopMessage) {
  HostFixture host;
  auto before = FilesUnder(RootOf(host));
  ModuleProcess module;
  module.Start(host, false, "/nonexistent/wmbls-line");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_NE(module.errors().find("SYSOP: Fossil was not initialized correctly."), std::string::npos)
      << module.errors();
  // That line as the local screen showed it, and below it the line's cause.
  EXPECT_EQ(module.errors(),
            " SYSOP: Fossil was not initialized correctly.\n"
            "cannot open /nonexistent/wmbls-line: No such file or directory\n");
  EXPECT_EQ(module.caller(), "");
  // Nothing written: no record loaded yet, the time left untouched.
  EXPECT_EQ(ChangedFiles(before, FilesUnder(RootOf(host))), std::vector<std::string>{});
}

TEST(WmblsProcess, HangingUpEndsTheVisitPromptly) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
  auto start = SteadyClock::now();
  module.HangUp();
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(WmblsProcess, TerminationSignalEndsTheVisitInOrder) {
  for (int signal : {SIGTERM, SIGHUP}) {
    HostFixture host;
    ModuleProcess module;
    module.Start(host, false);
    ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
    auto start = SteadyClock::now();
    module.Signal(signal);
    int status = module.Ended(10);
    EXPECT_TRUE(EndedWell(status)) << signal << " " << status << module.errors();
    EXPECT_LT(SecondsSince(start), 3.0) << signal;
  }
}

// The host directory taken away under a running visit (its data directory
// with the player file), then a termination signal: the record cannot be
// saved, so the fatal error handler ends the program; it must not try the
// save again and again, and the stop cuts its pause short.
TEST(WmblsProcess, AStopWhenTheRecordCannotBeSavedStillEndsTheProgram) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
  std::filesystem::remove_all(host.dataDir);
  auto start = SteadyClock::now();
  module.Signal(SIGTERM);
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_NE(module.errors().find("Sysop: Fatal Error encountered!"), std::string::npos)
      << module.errors();
}

TEST(WmblsProcess, LocalVisitOnTheSysopsTerminal) {
  HostFixture host;
  host.WriteModem("Bob Jones", 0, 1);  // port 0 with FOSSIL selected
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  ModuleProcess module;
  module.Start(host, true);
  ASSERT_TRUE(module.SysopSees("\x1b[?1049h")) << module.sysop();
  ASSERT_TRUE(module.SysopSees("«PresS AnY KeY To ContinuE»")) << module.sysop();
  EXPECT_NE(module.sysop().find("Welcome to the shop"), std::string::npos);
  module.SysopTypes("x");
  ASSERT_TRUE(module.SysopSees("Your Command?")) << module.sysop();
  module.SysopTypes("*");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_NE(module.sysop().find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(module.caller(), "");  // a local visit sends nothing on the line
  // No FOSSIL check on port 0: no message, and the visit ran its course.
  EXPECT_EQ(module.errors(), "");
  EXPECT_EQ(module.sysop().find("Fossil"), std::string::npos);
  EXPECT_TRUE(std::regex_match(host.Read(host.hostDir + "TimeLeft.0"),
                               std::regex(" [0-9]+ \r\n [0-9]+ \r\n")));
  std::string saved = host.PlayerBytes(1);
  ASSERT_EQ(saved.size(), 240u);
  EXPECT_EQ(saved[48], ' ');  // the inside marker blanked
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT").substr(240), players.substr(240));
}

TEST(WmblsProcess, CtrlCOnTheSysopsTerminalIsAKeyNotAKill) {
  HostFixture host;
  host.WriteModem("Bob Jones", 0, 1);
  ModuleProcess module;
  module.Start(host, true);
  ASSERT_TRUE(module.SysopSees("PresS AnY KeY")) << module.sysop();
  module.SysopTypes("\x03");
  ASSERT_TRUE(module.SysopSees("Your Command?")) << module.sysop();
  module.SysopTypes("*");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_NE(module.sysop().find("\x1b[?1049l"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Whole visits checked byte for byte on the caller's line, and the host's
// files afterwards.

// Colour-code text as the caller's terminal receives it: every code replaced
// by its ANSI sequence (light grey for an unknown code character), a lone
// backtick at the very end dropped.
std::string Ansi(std::string_view text) {
  static const std::map<char, std::string> kCodes = {
      {'1', "0;34"}, {'2', "0;32"}, {'3', "0;36"}, {'4', "0;31"}, {'5', "0;35"},
      {'6', "0;33"}, {'7', "0;37"}, {'8', "1;30"}, {'9', "1;34"}, {'0', "1;32"},
      {'!', "1;36"}, {'@', "1;31"}, {'#', "1;35"}, {'$', "1;33"}, {'%', "1;37"}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      out += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;
    auto code = kCodes.find(text[++i]);
    out += "\x1b[" + (code == kCodes.end() ? std::string("0;37") : code->second) + ";40m";
  }
  return out;
}

// Bytes made readable for a failure message.
std::string Escaped(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string Pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  return out + std::string(width - out.size(), ' ');
}

const std::string kCrLf = "\r\n";
const std::string kClearAndHome = "\x1b[2J\x1b[1;1H";

// What the caller should receive, piece by piece: exact bytes, the time
// field of a command prompt, or a line of free text of which only the
// beginning or the end is known.
class ExpectedLine {
 public:
  ExpectedLine& Bytes(const std::string& bytes) {
    pieces_.push_back({Piece::kBytes, bytes, ""});
    return *this;
  }
  ExpectedLine& Text(std::string_view colourText) { return Bytes(Ansi(colourText)); }
  ExpectedLine& Time() {
    pieces_.push_back({Piece::kTime, "", ""});
    return *this;
  }
  ExpectedLine& FreeLine(std::string_view start = "", std::string_view end = "") {
    pieces_.push_back({Piece::kFreeLine, Ansi(start), Ansi(end)});
    return *this;
  }

  // Empty when `received` holds exactly the pieces, from its first byte to
  // its last; otherwise where and how it differs. The time fields met are
  // kept, in seconds.
  std::string Match(const std::string& received) {
    times_.clear();
    size_t at = 0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& piece = pieces_[i];
      std::string problem;
      if (piece.kind == Piece::kBytes) {
        if (received.compare(at, piece.first.size(), piece.first) != 0)
          problem = "bytes";
        else
          at += piece.first.size();
      } else if (piece.kind == Piece::kTime) {
        static const std::regex kTime("^([0-9]+):([0-9][0-9])");
        std::smatch found;
        std::string rest = received.substr(at, 16);
        if (!std::regex_search(rest, found, kTime)) {
          problem = "a time field";
        } else {
          times_.push_back(std::stoi(found[1]) * 60 + std::stoi(found[2]));
          at += static_cast<size_t>(found.length(0));
        }
      } else {
        size_t end = received.find(kCrLf, at);
        std::string line = end == std::string::npos ? "" : received.substr(at, end - at);
        if (end == std::string::npos || line.rfind(piece.first, 0) != 0 ||
            line.size() < piece.second.size() ||
            line.compare(line.size() - piece.second.size(), piece.second.size(), piece.second) != 0)
          problem = "a line";
        else
          at = end + kCrLf.size();
      }
      if (!problem.empty())
        return "piece " + std::to_string(i) + " at byte " + std::to_string(at) + ": expected " +
               problem + " [" + Escaped(piece.first.substr(0, 120)) + "]" +
               (piece.second.empty() ? "" : " ... [" + Escaped(piece.second) + "]") +
               "\n received [" + Escaped(received.substr(at, 160)) + "]";
    }
    if (at != received.size())
      return "more than expected at byte " + std::to_string(at) + ": [" +
             Escaped(received.substr(at, 160)) + "]";
    return "";
  }
  const std::vector<int>& times() const { return times_; }

  // The screens of a visit.
  ExpectedLine& AnyKeyPrompt() {
    return Bytes(std::string(24, ' '))
        .Text("`%\xAE`7\xAE`8\xAEPresS AnY KeY To ContinuE\xAF`7\xAF`%\xAF");
  }
  ExpectedLine& PressAnyKey(const std::string& echo) {
    return AnyKeyPrompt().Bytes(echo).Text("`7").Bytes(std::string(35, '\b') + kCrLf);
  }
  ExpectedLine& Separator() { return Text("`6" + std::string(75, '\xC4') + kCrLf); }
  ExpectedLine& Header(const std::string& location) {
    Bytes(kClearAndHome);
    Text("`9The `2W`9imblestall of `2G`9limmerfold: `71.0a `8-- `7Location: `%" + location + kCrLf);
    return Separator();
  }
  ExpectedLine& Outside() {
    Header("Outside the Shop").FreeLine("`9 A spiraling sign above the door to the");
    for (int i = 0; i < 5; ++i) FreeLine();
    Separator();
    Text("`9  (`!E`9)`3nter the Wimblestall        `9(`!*`9)`3Return to the Elevator" + kCrLf);
    return Separator();
  }
  ExpectedLine& Counter(const std::string& address) {
    Header("By the Sales Counter")
        .FreeLine("`6 'Welcome to the Wimblestall,' `9greets the sales clerk.")
        .FreeLine()
        .FreeLine("", "`6'Hey... " + address + "...' `9he says, then forgets")
        .FreeLine("", "`6'Bummer.  Oh well, " + address + ", they call me Glitch")
        .FreeLine()
        .FreeLine()
        .Separator();
    Text("`9  (`!G`9)`3aze at Greeting Cards        `9(`!R`9)`3eturn to the Hallway" + kCrLf);
    Text("`9  (`!T`9)`3alk to Glitch                `9(`!E`9)`3nter the Weird Spinning Door" +
         kCrLf);
    Text("`9  (`!B`9)`3uy a gift for somebody       `9(`!L`9)`3ook at a Patient Listing" + kCrLf);
    return Separator();
  }
  // The command prompt, the key's echo and the two line breaks after it.
  ExpectedLine& Prompt(const std::string& keys, const std::string& money, const std::string& echo) {
    Text("`9 Time Left: `2").Time();
    Text("`7 - `9 Crazy Bucks: `2" + money + "`7 - `9 Your Command? `7");
    Text("`1[`3" + keys.substr(0, keys.size() - 1) + "`!" + keys.back() + "`1]: `$");
    return Bytes(echo + kCrLf + kCrLf);
  }

 private:
  struct Piece {
    enum Kind { kBytes, kTime, kFreeLine } kind;
    std::string first;   // the bytes, or the free line's beginning
    std::string second;  // the free line's end
  };
  std::vector<Piece> pieces_;
  std::vector<int> times_;
};

// The caller's record as the host left it, written byte by byte from the
// layout: upper-case stored name, lower-case sex, weapon and defence codes,
// a level with a leading zero, a negative closet-fight count, shop markers
// that need normalising and junk in the two unused columns.
struct CallerRecord {
  std::string flags = "A CUEFGHIJ2L NOPQRST";  // 2 alive, 4 unfair advantage, 11 escapes
  std::string area;

  CallerRecord() {
    area = std::string(128, '.');
    area.replace(0, 5, "HOST!");
    area[13] = '7';  // 14 day of the last gift: left alone
    area[14] = ' ';  // 15 other-sex run: becomes 1
    area[15] = '9';  // 16 same-sex run: becomes 1
    area[16] = 'k';  // 17 not the shop's
    area[17] = 'A';  // 18 popularity: becomes 0
    area[18] = '3';  // 19 day of the last survey: left alone
    area[19] = '5';  // 20 intelligence
    area[127] = 'Z';
  }
  std::string Bytes(const std::string& name, const std::string& sex, const std::string& weapon,
                    const std::string& defense, const std::string& level,
                    const std::string& closetFights, const std::string& flagsNow,
                    const std::string& areaNow, const std::string& tail) const {
    return Pad(name, 15) + Pad("1234", 8) + Pad("250", 8) + sex + "x33!" + flagsNow + weapon +
           defense + Pad("40", 8) + Pad("900", 8) + Pad(level, 2) + "extra-77ab" +
           Pad(closetFights, 2) + "2" + "e90" + Pad("Grumbles", 10) + Pad("5", 8) + areaNow + tail;
  }
  std::string AsHostWroteIt() const {
    return Bytes("BOBBY", "m", "b", "c", "03", "-3", flags, area, "XY");
  }
  // As the module saves it: the name-list form of the name, sex in upper
  // case, the level as a number, the markers normalised, column 56 "|",
  // the inside marker (column 49) as given.
  std::string AsSaved(char insideMarker, const std::string& weapon,
                      const std::string& defense) const {
    std::string flagsNow = flags;
    flagsNow[12] = insideMarker;
    flagsNow[19] = '|';
    std::string areaNow = area;
    areaNow[14] = '1';
    areaNow[15] = '1';
    areaNow[17] = '0';
    return Bytes("Bobby", "M", weapon, defense, "3", "0", flagsNow, areaNow, "  ");
  }
};

// A host whose caller (record 1) is the hand-written record above; Alice
// and Carl have more experience, so the listing puts them first.
void LayOutHostForAWholeVisit(HostFixture& host, const CallerRecord& caller) {
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5, "1000", "1200"),
                     MakePlayer("Carl", "M", 7, "1000", "999")});
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  players.replace(0, 240, caller.AsHostWroteIt());
  host.Write(host.dataDir + "PLAYERS.DAT", players);
  // A title with an ANSI sequence and block characters of its own, an empty
  // line (which sends nothing) and a line ending in a lone backtick.
  host.Write(host.moduleDir + "WIMBLEST.ANS",
             "\x1b[1;33m\xDB\xDB THE WIMBLESTALL \xDB\xDB\r\n\r\n`!Glitch's place`\r\n");
}

// The title screen up to its key prompt.
ExpectedLine& TitleScreen(ExpectedLine& line) {
  return line
      .Bytes(kClearAndHome)  // the first status line
      .Bytes(kClearAndHome)  // the second, after the record is loaded
      .Text("`7")
      .Bytes("\x1b[1;33m\xDB\xDB THE WIMBLESTALL \xDB\xDB")
      .Bytes("\x1b[1;36;40mGlitch's place")
      .Bytes("\x1b[24;1H")
      .AnyKeyPrompt();
}

ExpectedLine& OwnStats(ExpectedLine& line) {
  std::string rule = "`2" + std::string(20, ' ') + std::string(32, '\xC4') + kCrLf;
  line.Bytes(kClearAndHome).Bytes(kCrLf);
  line.Text(rule + "`0                          Quorvex: `!Your Stats" + kCrLf + rule + kCrLf);
  line.Text(Pad("`5          Your Name: `#Bobby", 40) + "`5           Your Sex: `#Male" + kCrLf);
  line.Text(Pad("`5Crazy Bucks on Hand: `#1234", 40) + "`5Crazy Bucks stashed: `#250" + kCrLf);
  line.Text(Pad("`5    Your Hit Points: `#40`5 of`# 40", 44) + "`5  Experience Points: `#900" +
            kCrLf);
  line.Text(Pad("`5        Skill Level:`# 3", 40) + "`5      Closet Fights:`# 0" + kCrLf);
  line.Text(Pad("`5      Player Fights:`# 2", 40) + "`5    Your Door Guard:`# Grumbles" + kCrLf);
  line.Text("`5        Your Weapon: `#Weapon2`4: WeapNote2" + kCrLf);
  line.Text("`5       Your Defense: `#Defence3`4: DefNote3" + kCrLf);
  line.Text("`@   You have an UNFAIR ADVANTAGE to use." + kCrLf + kCrLf);
  line.Text("`5    Your Popularity:`# 0" + kCrLf + "`5  Your Intelligence:`# 5" + kCrLf);
  return line.Bytes(kCrLf + kCrLf).PressAnyKey("k");
}

std::string ListingRow(bool female, const std::string& name, const std::string& level,
                       const std::string& experience, const std::string& popularity,
                       const std::string& intelligence, const std::string& escapes) {
  return std::string(female ? "`#   F  `$" : "      `$") + Pad(name, 20) + Pad("`@" + level, 7) +
         Pad(experience, 14) + Pad("`%YES", 10) + Pad("`7" + popularity, 10) +
         Pad("`7" + intelligence, 8) + (escapes[0] >= '1' && escapes[0] <= '9' ? "`$" : "`9") +
         escapes + kCrLf;
}

ExpectedLine& PatientListing(ExpectedLine& line) {
  std::string separator = "`4" + std::string(74, '\xC4') + kCrLf;
  line.Bytes(kClearAndHome).Bytes(kCrLf);
  line.Text(separator + "`!" + std::string(26, ' ') + "QUORVEX: `@Cast of Crazies" + kCrLf);
  line.Text(separator +
            "`0   S  Name              Level   Experience    Alive?  Popular I.Q. Escs " + kCrLf +
            separator);
  // Most experienced first; the caller's markers as saved before the prompt.
  line.Text(ListingRow(true, "Alice", "5", "1200", " ", " ", "e"));
  line.Text(ListingRow(false, "Carl", "7", "999", " ", " ", "e"));
  line.Text(ListingRow(false, "Bobby", "3", "900", "0", "5", "2"));
  return line.Bytes(kCrLf + kCrLf).PressAnyKey("k");
}

constexpr char kCommandPrompt[] = " Your Command? ";

TEST(WmblsProcess, WholeRemoteVisitFromTheTitleToTheElevator) {
  HostFixture host;
  CallerRecord caller;
  LayOutHostForAWholeVisit(host, caller);
  std::string otherRecords = host.Read(host.dataDir + "PLAYERS.DAT").substr(240);
  auto before = FilesUnder(RootOf(host));

  auto start = SteadyClock::now();
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << Escaped(module.caller()) << module.errors();
  // Inside the module from the first save on.
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved('+', "b", "c"));
  module.CallerTypes("x");

  int prompts = 0;
  auto command = [&](const std::string& key) {
    ++prompts;
    ASSERT_TRUE(module.CallerSees(kCommandPrompt, 10, prompts)) << Escaped(module.caller());
    module.CallerTypes(key);
  };
  auto anyKey = [&](int times) {
    ASSERT_TRUE(module.CallerSees("PresS AnY KeY", 10, times)) << Escaped(module.caller());
    module.CallerTypes("k");
  };
  command("E");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt, 10, 2));
  // Saved before every prompt, still marked as inside.
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved('+', "b", "c"));
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), "25\r\n0\r\n");
  command("v");  // lower case acts like upper case
  anyKey(2);
  command("L");
  anyKey(3);
  ASSERT_TRUE(module.CallerSees(kCommandPrompt, 10, prompts + 1));
  // A little over two seconds at the prompt, the visit going on meanwhile.
  EXPECT_EQ(module.Ended(2.2), -1);
  command("R");
  command("*");
  int status = module.Ended(10);
  double elapsed = SecondsSince(start);
  ASSERT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_EQ(module.errors(), "");

  ExpectedLine line;
  TitleScreen(line).Bytes("x").Text("`7").Bytes(std::string(35, '\b') + kCrLf);
  line.Outside().Prompt("SE*", "1234", "E");
  line.Counter("Dude").Prompt("BELTGR", "1234", "v");
  OwnStats(line);
  line.Counter("Dude").Prompt("BELTGR", "1234", "L");
  PatientListing(line);
  line.Counter("Dude").Prompt("BELTGR", "1234", "R");
  line.Outside().Prompt("SE*", "1234", "*");
  line.Bytes(kCrLf);  // leaving: one more line break, then nothing
  EXPECT_EQ(line.Match(module.caller()), "");

  // The outside description names the shop in cyan.
  EXPECT_NE(module.caller().find(Ansi("`3 'Wimblestall of Glimmerfold'")), std::string::npos);

  // The prompts count down from the host's 25 minutes.
  const std::vector<int>& times = line.times();
  ASSERT_EQ(times.size(), 5u);
  EXPECT_LE(times.front(), 25 * 60);
  EXPECT_GE(times.back(), 25 * 60 - static_cast<int>(elapsed) - 2);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i], times[i - 1]);
  EXPECT_LE(times[4], times[3] - 2);  // the pause before "R"

  // The time left, written as " <minutes> " and " <seconds> " lines.
  std::string timeLeft = host.Read(host.hostDir + "TimeLeft.0");
  std::smatch written;
  ASSERT_TRUE(std::regex_match(timeLeft, written, std::regex(" ([0-9]+) \r\n ([0-9]+) \r\n")))
      << Escaped(timeLeft);
  int seconds = std::stoi(written[2]);
  EXPECT_LT(seconds, 60);
  int left = std::stoi(written[1]) * 60 + seconds;
  EXPECT_LE(left, times.back());
  EXPECT_GE(left, 25 * 60 - static_cast<int>(elapsed) - 2);

  // The caller's record: marker blanked, weapon and defence in upper case
  // since the stats screen; nothing else changed.
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved(' ', "B", "C"));
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT").substr(240), otherRecords);
  EXPECT_EQ(
      ChangedFiles(before, FilesUnder(RootOf(host))),
      (std::vector<std::string>{"data/PLAYERS.DAT", "host/TimeLeft.0", "module/INSIDE.1.LCK"}));
}

TEST(WmblsProcess, CarrierLostAtTheCommandPromptSavesTheRecordButNotTheTime) {
  HostFixture host;
  CallerRecord caller;
  LayOutHostForAWholeVisit(host, caller);
  auto before = FilesUnder(RootOf(host));
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << Escaped(module.caller()) << module.errors();
  module.CallerTypes("x");
  ASSERT_TRUE(module.CallerSees(Ansi("`1[`3SE`!*`1]: `$"))) << Escaped(module.caller());
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved('+', "b", "c"));

  auto start = SteadyClock::now();
  module.HangUp();
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(SecondsSince(start), 3.0);
  EXPECT_EQ(module.errors(), "");
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved(' ', "b", "c"));
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), "25\r\n0\r\n");
  EXPECT_EQ(ChangedFiles(before, FilesUnder(RootOf(host))),
            (std::vector<std::string>{"data/PLAYERS.DAT", "module/INSIDE.1.LCK"}));
}

TEST(WmblsProcess, TimeRunningOutAtTheTitleLeavesTheNormalWay) {
  HostFixture host;
  CallerRecord caller;
  LayOutHostForAWholeVisit(host, caller);
  host.WriteTimeLeft("1\r\n0\r\n");
  auto before = FilesUnder(RootOf(host));
  ModuleProcess module;
  module.Start(host, false);
  int status = module.Ended(10);  // nobody presses a key
  ASSERT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_EQ(module.errors(), "");

  ExpectedLine line;
  TitleScreen(line).Text("`%\r\n\r\n").Text("`@Your time is up....\r\n").Bytes(kCrLf);
  EXPECT_EQ(line.Match(module.caller()), "");
  // The first tick after the status line shows 0:59 and ends the visit; a
  // start-up slower than a second has one tick counted before that.
  std::string timeLeft = host.Read(host.hostDir + "TimeLeft.0");
  EXPECT_TRUE(timeLeft == " 0 \r\n 59 \r\n" || timeLeft == " 0 \r\n 58 \r\n") << Escaped(timeLeft);
  EXPECT_EQ(host.PlayerBytes(1), caller.AsSaved(' ', "b", "c"));
  EXPECT_EQ(
      ChangedFiles(before, FilesUnder(RootOf(host))),
      (std::vector<std::string>{"data/PLAYERS.DAT", "host/TimeLeft.0", "module/INSIDE.1.LCK"}));
}

TEST(WmblsProcess, CallerWithoutAGameNameIsSentBackWithoutAWord) {
  HostFixture host;
  host.WriteModem("Nobody Known");
  auto before = FilesUnder(RootOf(host));
  ModuleProcess module;
  module.Start(host, false);
  int status = module.Ended(10);
  ASSERT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_EQ(module.errors(), "");
  EXPECT_EQ(Escaped(module.caller()), Escaped(kClearAndHome));  // the first status line only
  EXPECT_EQ(ChangedFiles(before, FilesUnder(RootOf(host))), std::vector<std::string>{});
}

TEST(WmblsProcess, MissingTimeLeftFileIsReportedToTheSysopOnly) {
  HostFixture host;
  std::filesystem::remove(host.hostDir + "TimeLeft.0");
  auto before = FilesUnder(RootOf(host));
  auto start = SteadyClock::now();
  ModuleProcess module;
  module.Start(host, false);
  int status = module.Ended(10);
  ASSERT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_GE(SecondsSince(start), 1.9);  // the report stands for two seconds
  EXPECT_EQ(module.errors(),
            "Error Encountered:\nPossible: DATA directory not found... please run Install.\n"
            "cannot open " +
                host.hostDir + "TimeLeft.0: No such file or directory\n");
  EXPECT_EQ(module.caller(), "");
  EXPECT_EQ(ChangedFiles(before, FilesUnder(RootOf(host))), std::vector<std::string>{});
}

}  // namespace
}  // namespace wmbls
