#include "patients.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "testing/shop_caller.h"

namespace wmbls {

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

PatientHost::PatientHost(int players) : count(players) {
  std::vector<PlayerRecord> records{MakePlayer("Bobby", "M", 3)};
  std::vector<std::string> lines{"Bob Jones~Bobby"};
  uint32_t draw = 12345;
  for (int n = 1; n < players; ++n) {
    draw = draw * 1103515245u + 12345u;
    std::string experience = std::to_string((draw >> 8) % 10000000u);
    records.push_back(
        MakePlayer(GameName(n), n % 3 == 0 ? "F" : "M", 1 + n % 12, "100", experience));
    lines.push_back(UserName(n) + "~" + GameName(n));
  }
  host.WritePlayers(records);
  host.WriteNameList(lines);
  run = std::make_unique<VisitRun>(host);
  EnterShop(*run);
}

}  // namespace wmbls
