// A whole visit driven key by key, for tests of what the caller sees
// across the shop's screens (the texts they expect: testing/shop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/host/host_fixture.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {

// A whole visit typed key by key, from the title screen on: each key
// arrives at the next wait and the bytes sent before it are noted.
class KeyLog {
 public:
  explicit KeyLog(VisitRun& run) : run_(run) {}

  // Types `key` at the next wait.
  KeyLog& Type(const std::string& key);
  KeyLog& Type(std::initializer_list<std::string> keys);

  // What the caller received after the n-th key (from 0), up to the next
  // key or the end of the visit.
  std::string After(size_t n) const;
  // Where in the shop the caller was (the place's name) when the n-th key
  // was awaited.
  const std::string& LocationAt(size_t n) const { return locations_.at(n); }
  size_t Count() const { return marks_.size(); }

 private:
  VisitRun& run_;
  std::vector<size_t> marks_;
  std::vector<std::string> locations_;
};

}  // namespace wmbls
