#include "gamedata/shop_markers.h"

#include "common/error.h"
#include "gamedata/visit.h"

namespace wmbls {
namespace {

size_t MarkerIndex(ShopMarker marker) { return static_cast<size_t>(marker) - 1; }

bool IsDigitIn(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

char GetMarker(const Visit& visit, ShopMarker marker) {
  const std::string& area = visit.caller.player.moduleArea;
  size_t index = MarkerIndex(marker);
  return index < area.size() ? area[index] : ' ';
}

int MarkerValue(const Visit& visit, ShopMarker marker) {
  char c = GetMarker(visit, marker);
  return IsDigitIn(c, '0', '9') ? c - '0' : 0;
}

void SetMarker(Visit& visit, ShopMarker marker, char value) {
  std::string& area = visit.caller.player.moduleArea;
  size_t index = MarkerIndex(marker);
  if (index >= area.size()) RaiseError("the caller's module area is too short");
  area[index] = value;
}

void SetMarkerValue(Visit& visit, ShopMarker marker, int value) {
  SetMarker(visit, marker, static_cast<char>('0' + value));
}

void NormaliseShopMarkers(Visit& visit) {
  for (ShopMarker run : {ShopMarker::kGiftRunOtherSex, ShopMarker::kGiftRunSameSex}) {
    if (!IsDigitIn(GetMarker(visit, run), '1', '4')) SetMarker(visit, run, '1');
  }
  for (ShopMarker digit : {ShopMarker::kIntelligence, ShopMarker::kPopularity}) {
    if (!IsDigitIn(GetMarker(visit, digit), '1', '9')) SetMarker(visit, digit, '0');
  }
}

std::string TodayDayDigit(Visit& visit) { return visit.io.clock.Today().substr(4, 1); }

}  // namespace wmbls
