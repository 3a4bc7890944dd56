/*
 * Fills the visit's shop tables from Stuff.Dat, looks up values by the caller's level, keeps
 * one-character markers in the caller's module area and appends deliveries to a file per
 * recipient. LoadStuffTables has to run before the lookups by level, which read what it stored.
 * Marker changes touch only the caller's copy in memory and reach the player file when that copy
 * is saved.
 */
#include "gamedata/shop_data.h"

#include "common/error.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/visit.h"

namespace wmbls {
namespace {

template <size_t N>
void ReadTexts(ItemReader& reader, std::array<std::string, N>& table, size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i) table[i] = reader.NextText();
}

// Fills entries 1 to last and leaves entry 0 alone. With a null table the numbers are still read,
// which moves the reader past them.
void ReadNumbers(ItemReader& reader, std::array<int32_t, 13>* table, size_t last) {
  for (size_t i = 1; i <= last; ++i) {
    int32_t value = ToInt32(reader.NextNumber());
    if (table != nullptr) (*table)[i] = value;
  }
}

void SkipTexts(ItemReader& reader, size_t count) {
  for (size_t i = 0; i < count; ++i) reader.NextText();
}

// Marker values count from 1. A value of 0 would wrap to the largest size_t, which GetMarker reads
// as a blank and SetMarker refuses.
size_t MarkerIndex(ShopMarker marker) { return static_cast<size_t>(marker) - 1; }

bool IsDigitIn(char c, char low, char high) { return c >= low && c <= high; }

// Levels outside the tables read as level 1.
size_t LevelIndex(const Visit& visit) {
  return (visit.callerLevel >= 1 && visit.callerLevel <= 12)
             ? static_cast<size_t>(visit.callerLevel)
             : 1;
}

}  // namespace

void LoadStuffTables(Visit& visit) {
  ItemReader reader(visit.io.disk.ReadFile(visit.hostDataDirectory + "Stuff.Dat"));
  StuffTables& t = visit.stuff;
  ReadTexts(reader, t.defenseNames, 0, 12);
  ReadTexts(reader, t.defenseNotes, 0, 12);
  ReadTexts(reader, t.weaponNames, 0, 12);
  ReadTexts(reader, t.weaponNotes, 0, 12);
  // Items are taken purely by position, so unused tables must be read too: dropping this line
  // would put these 12 numbers into maxHitPointsByLevel.
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, &t.maxHitPointsByLevel, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, &t.priceByLevel, 12);
  ReadNumbers(reader, &t.experienceByLevel, 12);
  // This table has 11 numbers, not 12; reading one more would shift everything after it.
  ReadNumbers(reader, nullptr, 11);
  ReadNumbers(reader, nullptr, 12);
  SkipTexts(reader, 11);
}

char GetMarker(const Visit& visit, ShopMarker marker) {
  const std::string& area = visit.callerPlayer.moduleArea;
  size_t index = MarkerIndex(marker);
  return index < area.size() ? area[index] : ' ';
}

int MarkerValue(const Visit& visit, ShopMarker marker) {
  char c = GetMarker(visit, marker);
  return IsDigitIn(c, '0', '9') ? c - '0' : 0;
}

void SetMarker(Visit& visit, ShopMarker marker, char value) {
  std::string& area = visit.callerPlayer.moduleArea;
  size_t index = MarkerIndex(marker);
  // Raises an error and does not lengthen the area, although GetMarker accepts the same position
  // as blank.
  if (index >= area.size()) RaiseError("the caller's module area is too short");
  area[index] = value;
}

// The value must be 0 to 9: 10 would store ':', which MarkerValue reads as 0.
void SetMarkerValue(Visit& visit, ShopMarker marker, int value) {
  SetMarker(visit, marker, static_cast<char>('0' + value));
}

// Gift runs outside 1 to 4 restart at 1, while the other two markers fall back to 0, so a blank
// becomes '1' or '0'.
void NormaliseShopMarkers(Visit& visit) {
  for (ShopMarker run : {ShopMarker::kGiftRunOtherSex, ShopMarker::kGiftRunSameSex}) {
    if (!IsDigitIn(GetMarker(visit, run), '1', '4')) SetMarker(visit, run, '1');
  }
  for (ShopMarker digit : {ShopMarker::kIntelligence, ShopMarker::kPopularity}) {
    if (!IsDigitIn(GetMarker(visit, digit), '1', '9')) SetMarker(visit, digit, '0');
  }
}

// Takes the fifth character of the date text; substr throws when the text has fewer than four.
std::string TodayDayDigit(Visit& visit) { return visit.io.clock.Today().substr(4, 1); }

int32_t PriceAtLevel(const Visit& visit) { return visit.stuff.priceByLevel[LevelIndex(visit)]; }
int32_t ExperienceAtLevel(const Visit& visit) {
  return visit.stuff.experienceByLevel[LevelIndex(visit)];
}
int32_t MaxHitPointsAtLevel(const Visit& visit) {
  return visit.stuff.maxHitPointsByLevel[LevelIndex(visit)];
}

std::string DeliveryFileName(const Visit& visit, int recordNumber) {
  return visit.moduleDirectory + "FLIRT." + std::to_string(recordNumber);
}

void AppendDelivery(Visit& visit, int recipient, int sender, const std::string& senderName,
                    const std::string& kind, const std::string& item, const std::string& message) {
  // Five lines, each ended by CR LF, are joined first so that the delivery goes out in one append.
  std::string record;
  for (const std::string& line : {std::to_string(sender), senderName, kind, item, message}) {
    record += line + std::string(kCrLf);
  }
  visit.io.disk.AppendLocked(DeliveryFileName(visit, recipient), record);
}

}  // namespace wmbls
