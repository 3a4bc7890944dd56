// The host of make load: patients named so that no name is part of another,
// all at one level with money enough for every gift of a run, and the rule
// by which the load's callers answer a romantic gift. Shared by the demo
// host's generator (make_demo_host --load), the load's driver and its check.
#pragma once

#include <cstdio>
#include <string>

namespace wmbls {

constexpr int kLoadLevel = 1;
constexpr const char* kLoadMoney = "50000000";  // the field holds eight digits
constexpr int kLoadPopularity = 5;
constexpr int kLoadMaxPatients = 9999;

// "Pat0001": four digits each, so typing a whole name finds only its own.
inline std::string LoadPatientName(int record) {
  char name[16];
  std::snprintf(name, sizeof name, "Pat%04d", record);
  return name;
}

inline std::string LoadUserName(int record) {
  char name[32];
  std::snprintf(name, sizeof name, "Load Caller %04d", record);
  return name;
}

// Every third patient is a woman, so gifts of both lists are bought often.
inline std::string LoadPatientSex(int record) { return record % 3 == 0 ? "F" : "M"; }

// The record number in a load patient's name, or 0.
inline int LoadPatientNumber(const std::string& name) {
  if (name.size() != 7 || name.compare(0, 3, "Pat") != 0) return 0;
  int number = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// Whether the recipient accepts a romantic gift of the sender's: fixed by
// the two, so that the check knows what each answer did to the popularity.
inline bool LoadAccepts(int sender, int recipient) { return (sender + 2 * recipient) % 5 != 0; }

}  // namespace wmbls
