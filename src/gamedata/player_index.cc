#include "gamedata/player_index.h"

#include <functional>

#include "common/text.h"
#include "gamedata/player_file.h"

namespace wmbls {
namespace {

size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

PlayerIndex::PlayerIndex(std::string data) : data_(std::move(data)) {
  size_t records = data_.size() / kPlayerRecordLength;
  for (size_t i = 0; i < records && !IsEndMarker(Record(i)); ++i)
    keys_.push_back(FoldUpper(TrimTrailingBlanks(Record(i).substr(0, 15))));
  size_t size = 16;
  while (size < 2 * keys_.size()) size *= 2;
  slots_.assign(size, 0);
  // Only the first record of a name takes a slot: a search stops there.
  for (size_t i = 0; i < keys_.size(); ++i) {
    for (size_t s = HashOf(keys_[i]) & (size - 1);; s = (s + 1) & (size - 1)) {
      if (slots_[s] == 0) {
        slots_[s] = static_cast<uint32_t>(i + 1);
        break;
      }
      if (keys_[slots_[s] - 1] == keys_[i]) break;
    }
  }
}

std::string_view PlayerIndex::Record(size_t index) const {
  return std::string_view(data_).substr(index * kPlayerRecordLength, kPlayerRecordLength);
}

size_t PlayerIndex::FirstMatch(const std::string& name) const {
  std::string folded = FoldUpper(name);
  size_t mask = slots_.size() - 1;
  for (size_t s = HashOf(folded) & mask; slots_[s] != 0; s = (s + 1) & mask)
    if (keys_[slots_[s] - 1] == folded) return slots_[s] - 1;
  return kNone;
}

std::optional<FoundPlayer> PlayerIndex::Find(const std::string& name) const {
  size_t index = FirstMatch(name);
  if (index == kNone) return std::nullopt;
  FoundPlayer found{ParsePlayerRecord(Record(index)), ToInt16(static_cast<double>(index + 1))};
  if (found.record.name.empty()) return std::nullopt;
  return found;
}

std::string_view PlayerIndex::Found(const std::string& name) const {
  size_t index = FirstMatch(name);
  if (index == kNone) return {};
  // The record number is taken as Find takes it, with the same error when
  // it does not fit.
  ToInt16(static_cast<double>(index + 1));
  // Only empty text matches a blank name, and a record without a name is
  // not found.
  if (name.empty()) return {};
  return Record(index);
}

}  // namespace wmbls
