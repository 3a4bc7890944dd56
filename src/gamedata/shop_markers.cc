/*
 * Reads and writes single characters at fixed positions in the caller's module area. A read past
 * the end gives a blank, while a write there raises an error, so normalising an area that is too
 * short raises too.
 */
#include "gamedata/shop_markers.h"

#include "common/error.h"

namespace wmbls {
namespace {

// Positions count from 1 and string indexes from 0: kGiftDayMark, 14, is index 13.
size_t MarkerIndex(ShopMarker marker) { return static_cast<size_t>(marker) - 1; }

bool IsDigitIn(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

char GetMarker(const PlayerRecord& record, ShopMarker marker) {
  const std::string& area = record.moduleArea;
  size_t index = MarkerIndex(marker);
  return index < area.size() ? area[index] : ' ';
}

int MarkerValue(const PlayerRecord& record, ShopMarker marker) {
  char c = GetMarker(record, marker);
  return IsDigitIn(c, '0', '9') ? c - '0' : 0;
}

void SetMarker(PlayerRecord& record, ShopMarker marker, char value) {
  std::string& area = record.moduleArea;
  size_t index = MarkerIndex(marker);
  if (index >= area.size()) RaiseError("the caller's module area is too short");
  area[index] = value;
}

void SetMarkerValue(PlayerRecord& record, ShopMarker marker, int value) {
  // The value must be 0 to 9: 10 would store ':', which MarkerValue reads as 0.
  SetMarker(record, marker, static_cast<char>('0' + value));
}

void NormaliseShopMarkers(PlayerRecord& record) {
  for (ShopMarker run : {ShopMarker::kGiftRunOtherSex, ShopMarker::kGiftRunSameSex}) {
    if (!IsDigitIn(GetMarker(record, run), '1', '4')) SetMarker(record, run, '1');
  }
  for (ShopMarker digit : {ShopMarker::kIntelligence, ShopMarker::kPopularity}) {
    // A blank becomes '0' here, but '1' in the run markers above.
    if (!IsDigitIn(GetMarker(record, digit), '1', '9')) SetMarker(record, digit, '0');
  }
}

std::string TodayDayDigit(Clock& clock) { return clock.Today().substr(4, 1); }

}  // namespace wmbls
