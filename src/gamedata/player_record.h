// One record of the host's player file, as the module holds it in memory.
#pragma once

#include <string>

namespace wmbls {

constexpr int kPlayerRecordLength = 240;

// Each member holds its field as read; widths apply only when written.
struct PlayerRecord {
  std::string name;            // columns 1-15
  std::string moneyOnHand;     // 16-23
  std::string moneyStashed;    // 24-31
  std::string sex;             // 32
  std::string extra33;         // 33-36, host data
  std::string statusFlags;     // 37-56, one-character markers
  std::string weapon;          // 57
  std::string defense;         // 58
  std::string hitPoints;       // 59-66
  std::string experience;      // 67-74
  std::string level;           // 75-76
  std::string extra77;         // 77-86, host data
  std::string closetFights;    // 87-88
  std::string playerFights;    // 89
  std::string extra90;         // 90-92, host data
  std::string doorGuardName;   // 93-102
  std::string doorGuardValue;  // 103-110
  std::string moduleArea;      // 111-238, left to in-game modules
};

}  // namespace wmbls
