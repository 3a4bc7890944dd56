#include "gamedata/player_file.h"

#include <algorithm>

#include "common/text.h"
#include "core/visit.h"
#include "platform/disk.h"

namespace wmbls {
namespace {

const std::string kPlayerFile = "PLAYERS.DAT";

std::string Field(std::string_view bytes, size_t column, size_t width) {
  if (column - 1 >= bytes.size()) return {};
  return std::string(bytes.substr(column - 1, width));
}

std::string Trimmed(std::string_view bytes, size_t column, size_t width) {
  return TrimTrailingBlanks(Field(bytes, column, width));
}

// A fights field counts only when its value is above 0.
std::string Fights(std::string text) { return ValueOf(text) > 0 ? text : "0"; }

// Money and experience stay within their eight columns: a value that no
// longer fits is held at the largest (or smallest) one that does.
std::string Capped(const std::string& text) {
  if (text.size() <= 8) return text;
  double value = ValueOf(text);
  value = std::clamp(RoundHalfEven(value), -9999999.0, 99999999.0);
  return PlainNumber(value);
}

std::string PlayerFilePath(const Visit& visit) { return visit.hostDataDirectory + kPlayerFile; }

// The whole records of the file; a piece shorter than a record at the end
// is not a record.
size_t WholeRecords(std::string_view data) { return data.size() / kPlayerRecordLength; }

std::string_view RecordAt(std::string_view data, size_t index) {
  return data.substr(index * kPlayerRecordLength, kPlayerRecordLength);
}

}  // namespace

PlayerRecord ParsePlayerRecord(std::string_view bytes) {
  PlayerRecord r;
  r.name = Trimmed(bytes, 1, 15);
  r.moneyOnHand = Trimmed(bytes, 16, 8);
  r.moneyStashed = Trimmed(bytes, 24, 8);
  r.sex = Trimmed(bytes, 32, 1);
  r.extra33 = Trimmed(bytes, 33, 4);
  r.statusFlags = Field(bytes, 37, 20);
  r.weapon = Field(bytes, 57, 1);
  r.defense = Field(bytes, 58, 1);
  r.hitPoints = Trimmed(bytes, 59, 8);
  r.experience = ExperienceField(bytes);
  r.level = Trimmed(bytes, 75, 2);
  r.extra77 = Trimmed(bytes, 77, 10);
  r.closetFights = Fights(Trimmed(bytes, 87, 2));
  r.playerFights = Fights(Field(bytes, 89, 1));
  r.extra90 = Trimmed(bytes, 90, 3);
  r.doorGuardName = Trimmed(bytes, 93, 10);
  r.doorGuardValue = Trimmed(bytes, 103, 8);
  r.moduleArea = Field(bytes, 111, 128);
  return r;
}

std::string ExperienceField(std::string_view bytes) { return Trimmed(bytes, 67, 8); }

std::string PlayerRecordBytes(const PlayerRecord& r) {
  std::string bytes;
  bytes.reserve(kPlayerRecordLength);
  bytes += PadField(r.name, 15);
  bytes += PadField(Capped(r.moneyOnHand), 8);
  bytes += PadField(r.moneyStashed, 8);
  bytes += PadField(r.sex, 1);
  bytes += PadField(r.extra33, 4);
  bytes += PadField(r.statusFlags, 19) + "|";
  bytes += PadField(r.weapon, 1);
  bytes += PadField(r.defense, 1);
  bytes += PadField(r.hitPoints, 8);
  bytes += PadField(Capped(r.experience), 8);
  bytes += PadField(r.level, 2);
  bytes += PadField(r.extra77, 10);
  bytes += PadField(r.closetFights, 2);
  bytes += PadField(r.playerFights, 1);
  bytes += PadField(r.extra90, 3);
  bytes += PadField(r.doorGuardName, 10);
  bytes += PadField(r.doorGuardValue, 8);
  bytes += r.moduleArea;
  return PadField(bytes, kPlayerRecordLength - 2) + "  ";
}

bool IsEndMarker(std::string_view bytes) {
  if (bytes.empty()) return false;
  auto first = static_cast<unsigned char>(bytes[0]);
  return first < 32 || first > 128;
}

bool NameMatches(std::string_view wanted, std::string_view recordName) {
  return FoldUpper(wanted) == FoldUpper(TrimTrailingBlanks(recordName));
}

// A missing file is created empty, as every search and rewrite opens it
// for random access.
std::string ReadPlayerFile(Visit& visit) {
  std::string path = PlayerFilePath(visit);
  visit.io.disk.Touch(path);
  return visit.io.disk.ReadFile(path);
}

void FindPlayer(Visit& visit, const std::string& name) {
  FindPlayerIn(visit, ReadPlayerFile(visit), name);
}

void FindPlayerIn(Visit& visit, std::string_view data, const std::string& name) {
  visit.foundPlayer.name.clear();
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    bool matched = NameMatches(name, record.substr(0, 15));
    if (matched) {
      visit.foundPlayer = ParsePlayerRecord(record);
      visit.foundRecordNumber = ToInt16(static_cast<double>(i + 1));
    }
    if (IsEndMarker(record)) {
      visit.foundPlayer.name.clear();
      return;
    }
    if (matched) return;
  }
}

void WritePlayer(Visit& visit, const std::string& searchName, const PlayerRecord& values) {
  std::string data = ReadPlayerFile(visit);
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    if (NameMatches(searchName, record.substr(0, 15))) {
      visit.io.disk.WriteAt(PlayerFilePath(visit), static_cast<int64_t>(i) * kPlayerRecordLength,
                            PlayerRecordBytes(values));
      return;
    }
    if (IsEndMarker(record)) return;
  }
}

void TakeCallerCopy(Visit& visit) {
  PlayerRecord copy = visit.foundPlayer;
  copy.name.clear();
  copy.level.clear();
  copy.sex =
      visit.foundPlayer.sex.empty() ? "" : std::string(1, FoldUpper(visit.foundPlayer.sex[0]));
  visit.callerPlayer = copy;
  visit.callerLevel = ToInt16(ValueOf(visit.foundPlayer.level));
  visit.callerRecordNumber = visit.foundRecordNumber;
}

void MarkCallerInside(Visit& visit) {
  std::string& flags = visit.callerPlayer.statusFlags;
  if (flags.size() < 13) flags.resize(13, ' ');
  flags[12] = '+';
}

void MarkCallerOutside(Visit& visit) {
  std::string& flags = visit.callerPlayer.statusFlags;
  if (flags.size() > 12) flags[12] = ' ';
}

void SaveCaller(Visit& visit) {
  if (visit.callerLoaded <= 0) return;
  PlayerRecord values = visit.callerPlayer;
  values.name = visit.callerName;
  values.level = std::to_string(visit.callerLevel);
  WritePlayer(visit, visit.callerName, values);
}

}  // namespace wmbls
