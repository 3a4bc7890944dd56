/*
 * Fills the level and item tables from Stuff.Dat, which is read strictly in sequence: blocks that
 * are not kept must still be read to reach those behind them. The lookups by level then work on
 * the filled tables alone.
 */
#include "gamedata/stuff_file.h"

#include <array>
#include <string>

#include "common/item_reader.h"
#include "common/text.h"

namespace wmbls {
namespace {

template <size_t N>
void ReadTexts(ItemReader& reader, std::array<std::string, N>& table, size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i) table[i] = reader.NextText();
}

// Slot 0 is not written, so a level is its own index. A null table reads the numbers and drops
// them.
void ReadNumbers(ItemReader& reader, std::array<int32_t, 13>* table, size_t last) {
  for (size_t i = 1; i <= last; ++i) {
    int32_t value = ToInt32(reader.NextNumber());
    if (table != nullptr) (*table)[i] = value;
  }
}

void SkipTexts(ItemReader& reader, size_t count) {
  for (size_t i = 0; i < count; ++i) reader.NextText();
}

// Levels outside the tables read as level 1.
size_t LevelIndex(int level) {
  // Levels 0 and 13 both give index 1, never slot 0 or one past the 13 elements.
  return (level >= 1 && level <= 12) ? static_cast<size_t>(level) : 1;
}

}  // namespace

StuffTables LoadStuffTables(GameFiles& files) {
  ItemReader reader(files.disk.ReadFile(files.paths.hostDataDirectory + "Stuff.Dat"));
  StuffTables t;
  ReadTexts(reader, t.defenseNames, 0, 12);
  ReadTexts(reader, t.defenseNotes, 0, 12);
  ReadTexts(reader, t.weaponNames, 0, 12);
  ReadTexts(reader, t.weaponNotes, 0, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, &t.maxHitPointsByLevel, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, nullptr, 12);
  ReadNumbers(reader, &t.priceByLevel, 12);
  ReadNumbers(reader, &t.experienceByLevel, 12);
  // Nothing is stored from here on; this block has 11 numbers, not 12.
  ReadNumbers(reader, nullptr, 11);
  ReadNumbers(reader, nullptr, 12);
  SkipTexts(reader, 11);
  return t;
}

int32_t PriceAtLevel(const StuffTables& stuff, int level) {
  return stuff.priceByLevel[LevelIndex(level)];
}
int32_t ExperienceAtLevel(const StuffTables& stuff, int level) {
  return stuff.experienceByLevel[LevelIndex(level)];
}
int32_t MaxHitPointsAtLevel(const StuffTables& stuff, int level) {
  return stuff.maxHitPointsByLevel[LevelIndex(level)];
}

}  // namespace wmbls
