/*
 * Fills the player file and the name list from one loop, so patient n has the same place in both.
 * Names depend on n alone and experience on a fixed seed, so every run measures equal data. Both
 * files are written before the visit is made over them.
 */
#include "patients.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "testing/host/shop_caller.h"

namespace wmbls {
namespace {

// As the fixture's own caller has it.
constexpr int32_t kBobbysExperience = 500;

}  // namespace

std::string PatientHost::GameName(int n) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", n);
  return "Patient " + std::string(number);
}

std::string PatientHost::UserName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "Caller %04d Smith", n);
  return name;
}

std::vector<int32_t> PatientHost::Experience(int players) {
  std::vector<int32_t> experience{kBobbysExperience};
  uint32_t draw = 12345;
  for (int n = 1; n < players; ++n) {
    // The unsigned product wraps at 32 bits by design; the shift drops the low bits, which repeat
    // soonest, and the remainder keeps values within 0 to 9999999.
    draw = draw * 1103515245u + 12345u;
    experience.push_back(static_cast<int32_t>((draw >> 8) % 10000000u));
  }
  return experience;
}

PatientHost::PatientHost(int players) : count(players) {
  std::vector<int32_t> experience = Experience(players);
  std::vector<PlayerRecord> records{
      MakePlayer("Bobby", "M", 3, "1000", std::to_string(kBobbysExperience))};
  std::vector<std::string> lines{"Bob Jones~Bobby"};
  // Place 0 is Bobby's, so GameName(0) is in neither file, and finding the last patient takes at
  // least two players.
  for (int n = 1; n < players; ++n) {
    records.push_back(MakePlayer(GameName(n), n % 3 == 0 ? "F" : "M", 1 + n % 12, "100",
                                 std::to_string(experience[n])));
    lines.push_back(UserName(n) + "~" + GameName(n));
  }
  host.WritePlayers(records);
  host.WriteNameList(lines);
  run = std::make_unique<VisitRun>(host);
  EnterShop(*run);
}

}  // namespace wmbls
