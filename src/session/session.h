// The state of one visit below the game's data: the parts that the steps
// are handed one by one (where the files are, who is on the node, the timer
// with the time left, the caller's line), owned here together with what
// only the start-up and the exits use (the command tail, the modem file's
// settings, the last error).
//
// A visit is one caller on one node, from the command tail to the end of
// the program. Its state lives in one object, so that tests can run many
// visits in one process.
#pragma once

#include <cstdint>
#include <string>

#include "common/random.h"
#include "platform/platform.h"
#include "session/caller_line.h"
#include "session/host_paths.h"
#include "session/visit_call.h"
#include "session/visit_end.h"
#include "session/visit_label.h"
#include "session/visit_timer.h"

namespace wmbls {

// The modem file's settings for the serial port.
struct SerialSettings {
  int16_t commPort = 0;
  int commIrq = 0;
  int16_t dataBits = 0;
  int16_t parity = 0;
  int16_t stopBits = 0;
  int32_t speed = 0;
  int16_t flowControl = 0;
  int16_t useFossil = 0;
};

struct Session {
  Session(Platform& platform, RandomSource& randomSource)
      : io(platform),
        random(randomSource),
        timer(platform.clock, platform.waiter),
        line(platform.serial, platform.console, timer, label) {
    line.call = &call;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform& io;
  RandomSource& random;
  std::string commandTail;  // the program's arguments joined by blanks

  HostPaths paths;
  GameFiles files{io.disk, paths};
  VisitLabel label;
  VisitTimer timer;
  VisitCall call;
  CallerLine line;
  SerialSettings serial;

  // Errors.
  std::string lastError;  // what the last error said, for the sysop's log
};

}  // namespace wmbls
