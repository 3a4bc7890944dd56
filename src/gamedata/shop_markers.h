// The shop's markers, kept in the caller's record within the module area.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// Positions of the shop markers within the module area (1-based).
enum class ShopMarker : int {
  kGiftDayMark = 14,
  kGiftRunOtherSex = 15,
  kGiftRunSameSex = 16,
  kPopularity = 18,
  kSurveyDayMark = 19,
  kIntelligence = 20,
};

void NormaliseShopMarkers(Visit& visit);

// The units digit of today's day of the month.
std::string TodayDayDigit(Visit& visit);

// The marker's character, and its value as a digit (0 when not a digit).
char GetMarker(const Visit& visit, ShopMarker marker);
int MarkerValue(const Visit& visit, ShopMarker marker);
// Stores one character; raises the module's error when the caller's module
// area is too short to hold it (no record was loaded).
void SetMarker(Visit& visit, ShopMarker marker, char value);
void SetMarkerValue(Visit& visit, ShopMarker marker, int value);

}  // namespace wmbls
