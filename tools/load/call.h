// One caller's visit as the load keeps it: the module's process and line,
// what the caller means to do and what the load does to the visit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace wmbls {

using LoadClock = std::chrono::steady_clock;

inline double Seconds(LoadClock::duration span) {
  return std::chrono::duration<double>(span).count();
}

inline int Draw(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

enum class Step { kBuy, kTalk, kList };

// What the load does to the visit, and when.
enum class Fate { kNone, kKillNearSale, kKillInTalk, kKillAtKey, kHangUpInTalk, kHangUpAtKey };

inline bool IsKill(Fate fate) {
  return fate == Fate::kKillNearSale || fate == Fate::kKillInTalk || fate == Fate::kKillAtKey;
}

struct Call {
  int node = 0;
  int patient = 0;
  bool settling = false;  // the short visit after the load, to leave at once
  pid_t pid = -1;
  int toModule = -1, fromModule = -1;  // the same socket on a tcp: line
  int timer = -1;                      // the kill's moment, near an event
  std::vector<Step> plan;
  size_t nextStep = 0;
  Fate fate = Fate::kNone;
  int fateKey = 0;  // for the fates at a key: the number of the key
  int keys = 0;
  bool fired = false;     // the fate has been carried out
  bool armed = false;     // the kill's timer is set
  bool left = false;      // "*" sent: the visit may end
  bool listening = true;  // reading the line; false once hung up
  // Output since the last key, without its ANSI sequences.
  std::string plain;
  int escape = 0;  // 1 after ESC, 2 within ESC [
  char echoKey = 0;
  LoadClock::time_point keyAt, started, lastProgress, payAt;
  int target = 0;      // the recipient being bought for
  int purchase = -1;   // its entry in the journal
  std::string typing;  // the recipient's name still to type
  double pssKiB = 0;
  bool running() const { return pid > 0; }
};

// The visit named for a problem, with the last of what it showed.
std::string Describe(const Call& call);

}  // namespace wmbls
