// One record of the host's player file, as the module holds it in memory.
#pragma once

#include <string>

namespace wmbls {

constexpr int kPlayerRecordLength = 240;

// Each member holds its field as read; widths apply only when written.
// kPlayerFields below gives each one's place in the record.
struct PlayerRecord {
  std::string name;
  std::string moneyOnHand;
  std::string moneyStashed;
  std::string sex;
  std::string extra33;      // host data
  std::string statusFlags;  // one-character markers
  std::string weapon;
  std::string defense;
  std::string hitPoints;
  std::string experience;
  std::string level;
  std::string extra77;  // host data
  std::string closetFights;
  std::string playerFights;
  std::string extra90;  // host data
  std::string doorGuardName;
  std::string doorGuardValue;
  std::string moduleArea;  // left to in-game modules
};

// The sex a record's letter names, as stored: "F", "M", or any other text.
enum class Sex { kFemale, kMale, kOther };

inline Sex SexOf(const PlayerRecord& record) {
  if (record.sex == "F") return Sex::kFemale;
  return record.sex == "M" ? Sex::kMale : Sex::kOther;
}

// How a field is read and written, besides its place.
namespace FieldRule {
constexpr unsigned kTrimmed = 1;    // trailing blanks dropped when read
constexpr unsigned kFights = 2;     // a value not above 0 reads as "0"
constexpr unsigned kCapped = 4;     // held within the field's width when written
constexpr unsigned kBarAtEnd = 8;   // its last column is always written as "|"
constexpr unsigned kUnpadded = 16;  // written as held; the record is padded after it
}  // namespace FieldRule

struct PlayerField {
  std::string PlayerRecord::*member;
  int column;  // 1-based
  int width;
  unsigned rules;
};

// The fields in the order of their columns, one after the other; the last
// two columns of a record are blanks.
inline constexpr PlayerField kPlayerFields[] = {
    {&PlayerRecord::name, 1, 15, FieldRule::kTrimmed},
    {&PlayerRecord::moneyOnHand, 16, 8, FieldRule::kTrimmed | FieldRule::kCapped},
    {&PlayerRecord::moneyStashed, 24, 8, FieldRule::kTrimmed},
    {&PlayerRecord::sex, 32, 1, FieldRule::kTrimmed},
    {&PlayerRecord::extra33, 33, 4, FieldRule::kTrimmed},
    {&PlayerRecord::statusFlags, 37, 20, FieldRule::kBarAtEnd},
    {&PlayerRecord::weapon, 57, 1, 0},
    {&PlayerRecord::defense, 58, 1, 0},
    {&PlayerRecord::hitPoints, 59, 8, FieldRule::kTrimmed},
    {&PlayerRecord::experience, 67, 8, FieldRule::kTrimmed | FieldRule::kCapped},
    {&PlayerRecord::level, 75, 2, FieldRule::kTrimmed},
    {&PlayerRecord::extra77, 77, 10, FieldRule::kTrimmed},
    {&PlayerRecord::closetFights, 87, 2, FieldRule::kTrimmed | FieldRule::kFights},
    {&PlayerRecord::playerFights, 89, 1, FieldRule::kFights},
    {&PlayerRecord::extra90, 90, 3, FieldRule::kTrimmed},
    {&PlayerRecord::doorGuardName, 93, 10, FieldRule::kTrimmed},
    {&PlayerRecord::doorGuardValue, 103, 8, FieldRule::kTrimmed},
    {&PlayerRecord::moduleArea, 111, 128, FieldRule::kUnpadded},
};

constexpr bool FieldsFollowEachOther() {
  int next = 1;
  for (const PlayerField& field : kPlayerFields) {
    if (field.column != next) return false;
    next += field.width;
  }
  return next == kPlayerRecordLength - 1;
}
static_assert(FieldsFollowEachOther(), "the fields fill the record but its last two columns");

}  // namespace wmbls
