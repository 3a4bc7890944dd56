// The shop's data: the host's item tables, the shop markers kept in the
// caller's record, and the delivery files FLIRT.<n>.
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

void LoadStuffTables(Visit& visit);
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

// The level tables at callerLevel (a level outside 1..12 reads as 1).
int32_t PriceAtLevel(const Visit& visit);
int32_t ExperienceAtLevel(const Visit& visit);
int32_t MaxHitPointsAtLevel(const Visit& visit);

// The delivery file of a player, in the module directory.
std::string DeliveryFileName(const Visit& visit, int recordNumber);
// Appends one five-line delivery record to FLIRT.<recipient>.
void AppendDelivery(Visit& visit, int recipient, int sender, const std::string& senderName,
                    const std::string& kind, const std::string& item, const std::string& message);

}  // namespace wmbls
