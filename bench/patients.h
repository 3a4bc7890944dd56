// A host game with many patients, for measuring the screens and lookups
// that read the whole player file or name list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/host/host_fixture.h"

namespace wmbls {

// The fixture's host with `count` players in the player file and the name
// list, in the same order: the caller Bobby first, then patients with
// experience drawn from a fixed sequence. The files lie on the real disk in
// a temporary directory; the visit runs on the fake clock, keyboard and
// line, standing in the shop as the start-up leaves it.
class PatientHost {
 public:
  explicit PatientHost(int players);

  // The game name and BBS user name of the n-th patient (from 1).
  static std::string GameName(int n);
  static std::string UserName(int n);
  // The experience of every player in the file's order, Bobby's first.
  static std::vector<int32_t> Experience(int players);

  HostFixture host;
  std::unique_ptr<VisitRun> run;
  int count;
};

}  // namespace wmbls
