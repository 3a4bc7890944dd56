#include "gamedata/player_index.h"

#include <functional>

#include "common/text.h"
#include "core/visit.h"
#include "gamedata/player_file.h"

namespace wmbls {
namespace {

size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

PlayerIndex::PlayerIndex(std::string data) : data_(std::move(data)) {
  size_t records = data_.size() / kPlayerRecordLength;
  while (searched_ < records) {
    std::string_view record = Record(searched_);
    keys_.push_back(FoldUpper(TrimTrailingBlanks(record.substr(0, 15))));
    if (IsEndMarker(record)) {
      endMarker_ = true;
      break;
    }
    ++searched_;
  }
  size_t size = 16;
  while (size < 2 * searched_) size *= 2;
  slots_.assign(size, 0);
  // Only the first record of a name takes a slot: a search stops there.
  for (size_t i = 0; i < searched_; ++i) {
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

PlayerIndex::Hit PlayerIndex::Search(const std::string& name) const {
  std::string folded = FoldUpper(name);
  size_t mask = slots_.size() - 1;
  Hit hit;
  for (size_t s = HashOf(folded) & mask; slots_[s] != 0; s = (s + 1) & mask) {
    if (keys_[slots_[s] - 1] == folded) {
      hit.index = slots_[s] - 1;
      return hit;
    }
  }
  // A matching end marker is read, and still ends the search unfound.
  if (endMarker_ && keys_[searched_] == folded) hit = {searched_, true};
  return hit;
}

void PlayerIndex::Find(Visit& visit, const std::string& name) const {
  visit.foundPlayer.name.clear();
  Hit hit = Search(name);
  if (hit.index == kNone) return;
  visit.foundPlayer = ParsePlayerRecord(Record(hit.index));
  visit.foundRecordNumber = ToInt16(static_cast<double>(hit.index + 1));
  if (hit.atEndMarker) visit.foundPlayer.name.clear();
}

std::string_view PlayerIndex::Found(const std::string& name) const {
  Hit hit = Search(name);
  if (hit.index == kNone) return {};
  // The record number is taken as Find takes it, with the same error when
  // it does not fit.
  ToInt16(static_cast<double>(hit.index + 1));
  // Only a blank name is found under empty text, and it leaves the name empty.
  if (hit.atEndMarker || name.empty()) return {};
  return Record(hit.index);
}

}  // namespace wmbls
