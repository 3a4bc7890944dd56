/*
 * Queues an action before each key that notes how much was sent so far; the marks fill only as the
 * visit runs.
 */
#include "testing/host/shop_fixture.h"

namespace wmbls {

KeyLog& KeyLog::Type(const std::string& key) {
  run_.world
      .Do([this] {
        marks_.push_back(run_.Sent().size());
        locations_.push_back(run_.visit.label.shopPlace);
      })
      .Caller(key);
  return *this;
}

KeyLog& KeyLog::Type(std::initializer_list<std::string> keys) {
  for (const std::string& key : keys) Type(key);
  return *this;
}

// With marks 0, 40 and 90, After(1) gives bytes 40 to 89.
std::string KeyLog::After(size_t n) const {
  size_t start = marks_.at(n);
  size_t end = n + 1 < marks_.size() ? marks_[n + 1] : run_.Sent().size();
  return run_.Sent().substr(start, end - start);
}

}  // namespace wmbls
