// The player file's records by name, for screens that look up every player
// in one pass: built once from the file's bytes, it answers each search as
// FindPlayerIn would on the same bytes, without scanning the file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/found_player.h"

namespace wmbls {

class PlayerIndex {
 public:
  explicit PlayerIndex(std::string data);

  // What FindPlayerIn gives: the first matching record before the first
  // end marker, unless it has no name.
  std::optional<FoundPlayer> Find(const std::string& name) const;
  // The bytes of that record, or empty text when the search finds none.
  std::string_view Found(const std::string& name) const;

 private:
  static constexpr size_t kNone = SIZE_MAX;
  // The first record before the first end marker whose name matches.
  size_t FirstMatch(const std::string& name) const;
  std::string_view Record(size_t index) const;

  std::string data_;
  std::vector<std::string> keys_;  // names trimmed and folded, up to the end marker
  std::vector<uint32_t> slots_;    // open addressing: record index + 1, 0 free
};

}  // namespace wmbls
