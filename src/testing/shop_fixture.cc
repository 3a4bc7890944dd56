/*
 * Puts a visit straight into the state a logged-on caller has, and types keys for tests while
 * noting how much output stood before each one. The notes let a test ask what a single key
 * brought.
 */
#include "testing/shop_fixture.h"

#include "gamedata/player_file.h"
#include "shop/shop_data.h"
#include "terminal/colour_text.h"

namespace wmbls {

void PrepareCaller(VisitRun& run, const std::string& callerName) {
  run.OpenLine();
  Visit& visit = run.visit;
  visit.hostDataDirectory = run.host.dataDir;
  visit.moduleDirectory = run.host.moduleDir;
  visit.newsFilePath = run.host.dataDir + "NEWS.TXT";
  LoadStuffTables(visit);
  visit.callerName = callerName;
  FindPlayer(visit, callerName);
  TakeCallerCopy(visit);
  NormaliseShopMarkers(visit);
  visit.callerAddress = visit.callerPlayer.sex == "F" ? "Babe" : "Dude";
  visit.callerLoaded = 1;
  visit.statusLineEnabled = 1;
}

std::string Ansi(const std::string& colourText) {
  return ConvertColourCodes(colourText);
}

KeyLog& KeyLog::Type(const std::string& key) {
  run_.world
      .Do([this] {
        marks_.push_back(run_.Sent().size());
        locations_.push_back(run_.visit.shopLocation);
      })
      .Caller(key);
  return *this;
}

KeyLog& KeyLog::Type(std::initializer_list<std::string> keys) {
  for (const std::string& key : keys) Type(key);
  return *this;
}

std::string KeyLog::After(size_t n) const {
  size_t start = marks_.at(n);
  // The last key has no later mark, so its share runs to the end of the output. With marks 10 and
  // 25, key 0 gets bytes 10 to 24.
  size_t end = n + 1 < marks_.size() ? marks_[n + 1] : run_.Sent().size();
  return run_.Sent().substr(start, end - start);
}

}  // namespace wmbls
