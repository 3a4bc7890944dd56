/*
 * Turns the 240-byte records of the host's player file into fields and back, and finds, rewrites
 * and marks the caller's own record. Reading and writing both walk the table kPlayerFields, so
 * they share one layout. TakeCallerCopy splits a found record into numbers and text, and
 * CallerValues joins them again for each save. SaveCaller looks the record up by name in the file
 * as it then is, while SaveCallerInPlace goes by the record number in the copy. Neither writes
 * until the copy's loaded flag is set.
 */
#include "gamedata/player_file.h"

#include <algorithm>

#include "common/text.h"
#include "platform/disk.h"

namespace wmbls {
namespace {

const std::string kPlayerFile = "PLAYERS.DAT";

std::string Field(std::string_view bytes, size_t column, size_t width) {
  // Columns count from 1. A start past the end gives empty text, as substr would throw there; a
  // field the end cuts off comes back shorter.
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
  // Rounded before it is clamped, as rounding can add a digit: 99999999.7 becomes 100000000 and is
  // then held at 99999999.
  value = std::clamp(RoundHalfEven(value), -9999999.0, 99999999.0);
  return PlainNumber(value);
}

std::string PlayerFilePath(const GameFiles& files) {
  return files.paths.hostDataDirectory + kPlayerFile;
}

// The whole records of the file; a piece shorter than a record at the end
// is not a record.
size_t WholeRecords(std::string_view data) { return data.size() / kPlayerRecordLength; }

// Record `index` (from 0) of the file, in one write at its place.
void WriteRecord(GameFiles& files, size_t index, const PlayerRecord& values) {
  files.disk.WriteAt(PlayerFilePath(files), static_cast<int64_t>(index) * kPlayerRecordLength,
                     PlayerRecordBytes(values));
}

// The numbers go back into their text fields only here, as the record is
// written.
PlayerRecord CallerValues(const CallerRecord& caller, const std::string& callerName) {
  // TakeCallerCopy leaves these four fields empty in the copy, so writing caller.player by itself
  // would blank them in the file.
  PlayerRecord values = caller.player;
  values.name = callerName;
  values.moneyOnHand = caller.moneyOnHand.Text();
  values.experience = caller.experience.Text();
  values.level = std::to_string(caller.level);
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
  // An unpadded field can leave the text shorter or longer than 238 bytes; it is brought to that
  // length here, so that the two blanks end at 240.
  return PadField(bytes, kPlayerRecordLength - 2) + "  ";
}

bool IsEndMarker(std::string_view bytes) {
  if (bytes.empty()) return false;
  // Taken as unsigned: in a signed char byte 128 would be -128, below 32, and would count as a
  // marker.
  auto first = static_cast<unsigned char>(bytes[0]);
  return first < 32 || first > 128;
}

bool NameMatches(std::string_view wanted, std::string_view recordName) {
  // Only the record's side loses its trailing blanks, so a wanted name that ends in a blank
  // matches no record.
  return FoldUpper(wanted) == FoldUpper(TrimTrailingBlanks(recordName));
}

// A missing file is created empty, as every search and rewrite opens it
// for random access.
std::string ReadPlayerFile(GameFiles& files) {
  std::string path = PlayerFilePath(files);
  files.disk.Touch(path);
  return files.disk.ReadFile(path);
}

std::optional<FoundPlayer> FindPlayer(GameFiles& files, const std::string& name) {
  return FindPlayerIn(ReadPlayerFile(files), name);
}

std::optional<FoundPlayer> FindPlayerIn(std::string_view data, const std::string& name) {
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    // Tested before the name, so a marker whose name matches still ends the search; WritePlayer
    // tests the two the other way round.
    if (IsEndMarker(record)) return std::nullopt;
    if (NameMatches(name, record.substr(0, 15))) {
      FoundPlayer found{ParsePlayerRecord(record), ToInt16(static_cast<double>(i + 1))};
      // An empty wanted name matches a record whose name is all blanks, which does not count as a
      // player.
      if (found.record.name.empty()) return std::nullopt;
      return found;
    }
  }
  return std::nullopt;
}

// When no record matches, nothing is written or added, and the caller is not told.
void WritePlayer(GameFiles& files, const std::string& searchName, const PlayerRecord& values) {
  std::string data = ReadPlayerFile(files);
  for (size_t i = 0; i < WholeRecords(data); ++i) {
    std::string_view record = RecordAt(data, i);
    if (NameMatches(searchName, record.substr(0, 15))) {
      WriteRecord(files, i, values);
      return;
    }
    if (IsEndMarker(record)) return;
  }
}

void TakeCallerCopy(CallerRecord& caller, const FoundPlayer& found) {
  const PlayerRecord& record = found.record;
  PlayerRecord copy = record;
  copy.name.clear();
  copy.level.clear();
  copy.moneyOnHand.clear();
  copy.experience.clear();
  // Folded because SexOf knows only the capital letters; the address below is worked out from this
  // copy for the same reason.
  copy.sex = record.sex.empty() ? "" : std::string(1, FoldUpper(record.sex[0]));
  caller.player = copy;
  caller.moneyOnHand = DecimalField(record.moneyOnHand);
  caller.experience = DecimalField(record.experience);
  caller.level = ToInt16(ValueOf(record.level));
  caller.recordNumber = found.recordNumber;
  caller.address = SexOf(copy) == Sex::kFemale ? "Babe" : "Dude";
}

void MarkCallerInside(CallerRecord& caller) {
  std::string& flags = caller.player.statusFlags;
  // Position 13 is index 12; shorter flags are first filled up with blanks to reach it.
  if (flags.size() < 13) flags.resize(13, ' ');
  flags[12] = '+';
}

void MarkCallerOutside(CallerRecord& caller) {
  std::string& flags = caller.player.statusFlags;
  if (flags.size() > 12) flags[12] = ' ';
}

void SaveCaller(GameFiles& files, const CallerRecord& caller, const std::string& callerName) {
  if (!caller.loaded) return;
  WritePlayer(files, callerName, CallerValues(caller, callerName));
}

std::string CallerRecordBytes(const CallerRecord& caller, const std::string& callerName) {
  return PlayerRecordBytes(CallerValues(caller, callerName));
}

std::string ReadRecordAt(GameFiles& files, int number) {
  return files.disk.ReadAt(PlayerFilePath(files),
                           static_cast<int64_t>(number - 1) * kPlayerRecordLength,
                           kPlayerRecordLength);
}

void WriteRecordAt(GameFiles& files, int number, const std::string& bytes) {
  files.disk.WriteAt(PlayerFilePath(files), static_cast<int64_t>(number - 1) * kPlayerRecordLength,
                     bytes);
}

void SaveCallerInPlace(GameFiles& files, const CallerRecord& caller,
                       const std::string& callerName) {
  if (!caller.loaded) return;
  // Record numbers count from 1 and indexes from 0, so the copy must come from a found record:
  // number 2 is written at offset 240.
  WriteRecord(files, static_cast<size_t>(caller.recordNumber - 1),
              CallerValues(caller, callerName));
}

}  // namespace wmbls
