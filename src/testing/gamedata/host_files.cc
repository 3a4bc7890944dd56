/*
 * Lays out a small host on the real disk for tests: a host, a data and a module directory under
 * one root, with the files a visit reads. The constructor writes a complete default set, and a
 * test then replaces single files through the same writing methods, each of which writes its file
 * whole. Player records are found by position alone, so their fixed length of 240 bytes matters to
 * both writing and reading.
 */
#include "testing/gamedata/host_files.h"

#include <filesystem>
#include <sstream>

#include "gamedata/player_file.h"
#include "testing/platform/file_modes.h"

namespace wmbls {

namespace fs = std::filesystem;

// Fills every field set here with a recognisable value, so that a test can tell when one is lost
// or lands in another's place.
PlayerRecord MakePlayer(const std::string& name, const std::string& sex, int level,
                        const std::string& money, const std::string& experience) {
  PlayerRecord r;
  r.name = name;
  r.moneyOnHand = money;
  r.moneyStashed = "250";
  r.sex = sex;
  r.extra33 = "x33";
  r.statusFlags = "  a b c d e 3 f g h ";
  r.weapon = "B";
  r.defense = "C";
  r.hitPoints = "40";
  r.experience = experience;
  r.level = std::to_string(level);
  r.extra77 = "extra-77";
  r.closetFights = "3";
  r.playerFights = "2";
  r.extra90 = "e90";
  r.doorGuardName = "Grumbles";
  r.doorGuardValue = "5";
  r.moduleArea = std::string(128, ' ');
  // Overwrites five of the blanks in place, so the area stays 128 characters long.
  r.moduleArea.replace(0, 5, "HOST!");
  r.moduleArea[16] = 'k';  // position 17: not the shop's
  return r;
}

HostFixture::HostFixture() {
  hostDir = root_.path() + "host/";
  dataDir = root_.path() + "data/";
  moduleDir = root_.path() + "module/";
  // The directories have to exist before the first file is written below.
  for (const std::string& dir : {hostDir, dataDir, moduleDir}) fs::create_directories(dir);

  std::string config;
  // The place in this list is what tells the records apart: the news file's path is the second and
  // the data directory the sixth.
  for (const std::string& record :
       {std::string("QUORVEX HOST"), dataDir + "NEWS.TXT", std::string("r3"), std::string("r4"),
        std::string("r5"), dataDir}) {
    // A record may be at most 80 characters long, as the count of blanks is unsigned. "r3" gets 78
    // blanks.
    config += record + std::string(80 - record.size(), ' ');
  }
  Write(hostDir + "QUORVEX.CFG", config);
  WriteModem("Bob Jones");
  WriteTimeLeft("25\r\n0\r\n");
  Write(dataDir + "STUFF.DAT", StuffDat());
  WritePlayers(
      {MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7)});
  // Bob Jones is also the user name in the modem file, which ties the default caller to the player
  // Bobby.
  WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice", "Carl Kent~Carl"});
  Write(moduleDir + "WIMBLEST.ANS", "`9Welcome to the shop\r\n`%Second line\r\n");
}

void HostFixture::Write(const std::string& path, const std::string& contents) {
  WriteBytes(path, contents);
}

std::string HostFixture::Read(const std::string& path) const { return FileBytes(path); }

bool HostFixture::Exists(const std::string& path) const { return fs::exists(path); }

void HostFixture::WritePlayers(const std::vector<PlayerRecord>& players) {
  std::string data;
  // The records follow one another without line ends, so the second player starts at byte 240.
  for (const PlayerRecord& player : players) data += PlayerRecordBytes(player);
  Write(dataDir + "PLAYERS.DAT", data);
}

void HostFixture::WriteNameList(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) data += line + "\r\n";
  Write(dataDir + "NAMELIST.DAT", data);
}

// Node 0 gets MODEM.CFG and any other its number as the extension, so node 3 gets MODEM.3. The
// file has nine lines: the user name first, the port second and useFossil last.
void HostFixture::WriteModem(const std::string& userName, int port, int useFossil, int node) {
  std::string name = node == 0 ? "MODEM.CFG" : "MODEM." + std::to_string(node);
  Write(hostDir + name, userName + "\r\n" + std::to_string(port) +
                            "\r\n0\r\n8\r\n0\r\n1\r\n38400\r\n0\r\n" + std::to_string(useFossil) +
                            "\r\n");
}

void HostFixture::WriteTimeLeft(const std::string& contents, int node) {
  Write(hostDir + "TimeLeft." + std::to_string(node), contents);
}

// Records count from 1: r = 3 reads 240 bytes from offset 480. A record past the end of the file
// comes back as an empty string.
std::string HostFixture::PlayerBytes(int r) const {
  std::string data = Read(dataDir + "PLAYERS.DAT");
  size_t offset = static_cast<size_t>(r - 1) * 240;
  return offset < data.size() ? data.substr(offset, 240) : std::string();
}

// Writes fourteen lines: four of names, nine of numbers and one of ranks. The name lines run from
// 0 to 12 and so hold 13 entries, while the number lines hold 12 or 11.
std::string HostFixture::StuffDat() {
  std::ostringstream s;
  for (const char* group : {"Defence", "DefNote", "Weapon", "WeapNote"}) {
    for (int i = 0; i <= 12; ++i) s << group << i << (i < 12 ? "," : "\r\n");
  }
  // Writes one line of evenly spaced numbers: first 20, step 10 and count 12 give 20,30 and so on
  // up to 130, with a line end in place of the last comma.
  auto numbers = [&](int first, int step, int count) {
    for (int i = 0; i < count; ++i) s << first + step * i << (i + 1 < count ? "," : "\r\n");
  };
  numbers(1, 1, 12);      // 5
  numbers(20, 10, 12);    // 6: max hit points
  numbers(2, 1, 12);      // 7
  numbers(3, 1, 12);      // 8
  numbers(4, 1, 12);      // 9
  numbers(100, 100, 12);  // 10: price
  numbers(50, 50, 12);    // 11: experience
  numbers(5, 1, 11);      // 12
  numbers(6, 1, 12);      // 13
  for (int i = 1; i <= 11; ++i) s << "Rank" << i << (i < 11 ? "," : "\r\n");
  return s.str();
}

std::string DeliveryText(const std::string& sender, const std::string& senderName,
                         const std::string& kind, const std::string& item,
                         const std::string& message) {
  std::string text;
  // An empty field still gets its line end, so the fields after it keep their line numbers.
  for (const std::string& line : {sender, senderName, kind, item, message}) text += line + "\r\n";
  return text;
}

}  // namespace wmbls
