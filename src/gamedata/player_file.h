// The host's player file: fixed records of 240 bytes, searched by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/caller_record.h"
#include "gamedata/found_player.h"
#include "gamedata/player_record.h"
#include "session/host_paths.h"

namespace wmbls {

// The record as read from its 240 bytes.
PlayerRecord ParsePlayerRecord(std::string_view bytes);
// The experience field alone, as ParsePlayerRecord reads it.
std::string ExperienceField(std::string_view bytes);
// The 240 bytes written for a record.
std::string PlayerRecordBytes(const PlayerRecord& record);
// A first byte below 32 or above 128 ends every search of the file.
bool IsEndMarker(std::string_view bytes);
// The wanted name, unchanged, against the record's name without trailing
// blanks, both with a to z folded.
bool NameMatches(std::string_view wanted, std::string_view recordName);

// The first record whose name matches, searched up to the first end
// marker; nothing when there is none, or when the record found is an end
// marker itself or has no name.
std::optional<FoundPlayer> FindPlayer(GameFiles& files, const std::string& name);
// The whole player file, created empty when it is missing.
std::string ReadPlayerFile(GameFiles& files);
// The search FindPlayer makes, over the file's bytes read beforehand: for
// screens that look up many players and read the file once for all.
std::optional<FoundPlayer> FindPlayerIn(std::string_view data, const std::string& name);
// Rewrites the first record whose name matches searchName.
void WritePlayer(GameFiles& files, const std::string& searchName, const PlayerRecord& values);
// The caller's copy of their record: without name and level, the sex
// letter in upper case, the money and experience as numbers; the level,
// the record number and how Glitch addresses the caller set from it.
void TakeCallerCopy(CallerRecord& caller, const FoundPlayer& found);
void MarkCallerInside(CallerRecord& caller);
void MarkCallerOutside(CallerRecord& caller);
// Writes the caller's copy back under the caller's name once it has been
// loaded.
void SaveCaller(GameFiles& files, const CallerRecord& caller, const std::string& callerName);
// The 240 bytes SaveCaller writes for the caller's copy as it is now.
std::string CallerRecordBytes(const CallerRecord& caller, const std::string& callerName);
// Record `number` (from 1) as it is on the disk: fewer bytes past the end.
std::string ReadRecordAt(GameFiles& files, int number);
// Writes `bytes` as record `number` (from 1), in one write at its place.
void WriteRecordAt(GameFiles& files, int number, const std::string& bytes);
// SaveCaller straight to the caller's record number, for a save right
// after the record was found in the file as it is, where the search would
// find the same record again.
void SaveCallerInPlace(GameFiles& files, const CallerRecord& caller, const std::string& callerName);

}  // namespace wmbls
