// The player file's records by name, for screens that look up every player
// in one pass: built once from the file's bytes, it answers each search as
// FindPlayer would on the same bytes, without scanning the file again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wmbls {

struct Visit;

class PlayerIndex {
 public:
  explicit PlayerIndex(std::string data);

  // What FindPlayer does: fills foundPlayer and foundRecordNumber from the
  // first matching record, or empties foundPlayer.name.
  void Find(Visit& visit, const std::string& name) const;
  // The bytes of the record that search finds when it leaves
  // foundPlayer.name filled, or empty text otherwise.
  std::string_view Found(const std::string& name) const;

 private:
  static constexpr size_t kNone = SIZE_MAX;
  // The record a search reads its values from, if any, and whether that
  // record is the end marker, which ends the search unfound.
  struct Hit {
    size_t index = kNone;
    bool atEndMarker = false;
  };
  Hit Search(const std::string& name) const;
  std::string_view Record(size_t index) const;

  std::string data_;
  size_t searched_ = 0;            // records before the first end marker
  bool endMarker_ = false;         // whether one ends the search there
  std::vector<std::string> keys_;  // names folded and trimmed, end marker's too
  std::vector<uint32_t> slots_;    // open addressing: record index + 1, 0 free
};

}  // namespace wmbls
