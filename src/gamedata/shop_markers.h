// The shop's markers, kept in the caller's record within the module area.
#pragma once

#include <string>

#include "gamedata/player_record.h"
#include "platform/clock.h"

namespace wmbls {

// Positions of the shop markers within the module area (1-based).
enum class ShopMarker : int {
  kGiftDayMark = 14,
  kGiftRunOtherSex = 15,
  kGiftRunSameSex = 16,
  kPopularity = 18,
  kSurveyDayMark = 19,
  kIntelligence = 20,
};

void NormaliseShopMarkers(PlayerRecord& record);

// The units digit of today's day of the month.
std::string TodayDayDigit(Clock& clock);

// The marker's character, and its value as a digit (0 when not a digit).
char GetMarker(const PlayerRecord& record, ShopMarker marker);
int MarkerValue(const PlayerRecord& record, ShopMarker marker);
// Stores one character; raises the module's error when the record's module
// area is too short to hold it (no record was loaded).
void SetMarker(PlayerRecord& record, ShopMarker marker, char value);
void SetMarkerValue(PlayerRecord& record, ShopMarker marker, int value);

}  // namespace wmbls
