#include "gamedata/player_file.h"

#include <algorithm>

#include "common/text.h"
#include "gamedata/visit.h"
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
std::string Fights(const std::string& text) { return ValueOf(text) > 0 ? text : "0"; }

// Money and experience stay within their eight columns: a value that no
// longer fits is held at the largest (or smallest) one that does.
std::string Capped(const std::string& text) {
  if (text.size() <= 8) return text;
  double value = ValueOf(text);
  value = std::clamp(RoundHalfEven(value), -9999999.0, 99999999.0);
  return PlainNumber(value);
}

std::string PlayerFilePath(const Visit& visit) {
  return visit.paths.hostDataDirectory + kPlayerFile;
}

// The whole records of the file; a piece shorter than a record at the end
// is not a record.
size_t WholeRecords(std::string_view data) { return data.size() / kPlayerRecordLength; }

// Record `index` (from 0) of the file, in one write at its place.
void WriteRecord(Visit& visit, size_t index, const PlayerRecord& values) {
  visit.io.disk.WriteAt(PlayerFilePath(visit), static_cast<int64_t>(index) * kPlayerRecordLength,
                        PlayerRecordBytes(values));
}

PlayerRecord CallerValues(const Visit& visit) {
  PlayerRecord values = visit.caller.player;
  values.name = visit.label.callerName;
  values.level = std::to_string(visit.caller.level);
  return values;
}

std::string_view RecordAt(std::string_view data, size_t index) {
  return data.substr(index * kPlayerRecordLength, kPlayerRecordLength);
}

// One field as a record is read.
std::string ReadField(std::string_view bytes, const PlayerField& field) {
  auto column = static_cast<size_t>(field.column), width = static_cast<size_t>(field.width);
  std::string value = (field.rules & FieldRule::kTrimmed) ? Trimmed(bytes, column, width)
                                                          : Field(bytes, column, width);
  if (field.rules & FieldRule::kFights) value = Fights(value);
  return value;
}

}  // namespace

PlayerRecord ParsePlayerRecord(std::string_view bytes) {
  PlayerRecord r;
  for (const PlayerField& field : kPlayerFields) r.*field.member = ReadField(bytes, field);
  return r;
}

std::string ExperienceField(std::string_view bytes) {
  for (const PlayerField& field : kPlayerFields)
    if (field.member == &PlayerRecord::experience) return ReadField(bytes, field);
  return {};
}

std::string PlayerRecordBytes(const PlayerRecord& r) {
  std::string bytes;
  bytes.reserve(kPlayerRecordLength);
  for (const PlayerField& field : kPlayerFields) {
    const std::string& held = r.*field.member;
    std::string value = (field.rules & FieldRule::kCapped) ? Capped(held) : held;
    if (field.rules & FieldRule::kUnpadded) {
      bytes += value;
    } else if (field.rules & FieldRule::kBarAtEnd) {
      bytes += PadField(value, field.width - 1) + "|";
    } else {
      bytes += PadField(value, field.width);
    }
  }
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

std::optional<FoundPlayer> FindPlayer(Visit& visit, const std::string& name) {
  return FindPlayerIn(ReadPlayerFile(visit), name);
}

std::optional<FoundPlayer> FindPlayerIn(std::string_view data, const std::string& name) {
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    if (IsEndMarker(record)) return std::nullopt;
    if (NameMatches(name, record.substr(0, 15))) {
      FoundPlayer found{ParsePlayerRecord(record), ToInt16(static_cast<double>(i + 1))};
      if (found.record.name.empty()) return std::nullopt;
      return found;
    }
  }
  return std::nullopt;
}

void WritePlayer(Visit& visit, const std::string& searchName, const PlayerRecord& values) {
  std::string data = ReadPlayerFile(visit);
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    if (NameMatches(searchName, record.substr(0, 15))) {
      WriteRecord(visit, i, values);
      return;
    }
    if (IsEndMarker(record)) return;
  }
}

void TakeCallerCopy(Visit& visit, const FoundPlayer& caller) {
  const PlayerRecord& found = caller.record;
  PlayerRecord copy = found;
  copy.name.clear();
  copy.level.clear();
  copy.sex = found.sex.empty() ? "" : std::string(1, FoldUpper(found.sex[0]));
  visit.caller.player = copy;
  visit.caller.level = ToInt16(ValueOf(found.level));
  visit.caller.recordNumber = caller.recordNumber;
}

void MarkCallerInside(Visit& visit) {
  std::string& flags = visit.caller.player.statusFlags;
  if (flags.size() < 13) flags.resize(13, ' ');
  flags[12] = '+';
}

void MarkCallerOutside(Visit& visit) {
  std::string& flags = visit.caller.player.statusFlags;
  if (flags.size() > 12) flags[12] = ' ';
}

void SaveCaller(Visit& visit) {
  if (!visit.caller.loaded) return;
  WritePlayer(visit, visit.label.callerName, CallerValues(visit));
}

std::string CallerRecordBytes(const Visit& visit) { return PlayerRecordBytes(CallerValues(visit)); }

std::string ReadRecordAt(Visit& visit, int number) {
  return visit.io.disk.ReadAt(PlayerFilePath(visit),
                              static_cast<int64_t>(number - 1) * kPlayerRecordLength,
                              kPlayerRecordLength);
}

void WriteRecordAt(Visit& visit, int number, const std::string& bytes) {
  visit.io.disk.WriteAt(PlayerFilePath(visit),
                        static_cast<int64_t>(number - 1) * kPlayerRecordLength, bytes);
}

void SaveCallerInPlace(Visit& visit) {
  if (!visit.caller.loaded) return;
  WriteRecord(visit, static_cast<size_t>(visit.caller.recordNumber - 1), CallerValues(visit));
}

}  // namespace wmbls
