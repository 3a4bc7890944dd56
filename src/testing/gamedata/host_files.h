// A host game laid out in a temporary directory: the host's directory, its
// data directory and the module's, with every file a visit needs, and the
// player records and delivery records tests write there.
#pragma once

#include <string>
#include <vector>

#include "gamedata/player_record.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {

// One player for a fixture: the fields tests usually care about, the rest
// filled with recognisable host data.
PlayerRecord MakePlayer(const std::string& name, const std::string& sex, int level,
                        const std::string& money = "1000", const std::string& experience = "500");

// The host's directory (host/), its data directory (data/) and the module's
// directory (module/), with every file a visit needs: a remote caller on
// COM1 called "Bob Jones" whose game name is "Bobby", 25 minutes left.
class HostFixture {
 public:
  HostFixture();

  std::string hostDir;  // absolute, ending in "/"
  std::string dataDir;
  std::string moduleDir;

  void Write(const std::string& path, const std::string& contents);  // absolute
  std::string Read(const std::string& path) const;
  bool Exists(const std::string& path) const;

  void WritePlayers(const std::vector<PlayerRecord>& players);
  void WriteNameList(const std::vector<std::string>& lines);
  // A node's modem file for a caller on a port (0 = local) with FOSSIL.
  void WriteModem(const std::string& userName, int port = 1, int useFossil = 1, int node = 0);
  void WriteTimeLeft(const std::string& contents, int node = 0);
  // The player file's record r (1-based) as bytes.
  std::string PlayerBytes(int r) const;

  // A STUFF.DAT with level 1 price 100 and experience 50, rising by level.
  static std::string StuffDat();

  // The directory that holds the three, ending in "/".
  const std::string& RootDir() const { return root_.path(); }

 private:
  TempDir root_;
};

// The five lines of one delivery record, each ended by CR LF.
std::string DeliveryText(const std::string& sender, const std::string& senderName,
                         const std::string& kind, const std::string& item,
                         const std::string& message);

}  // namespace wmbls
