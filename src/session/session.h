// The state of one visit below the game's data: the node, the caller's
// names and time, the timer, the colour memory of the output and the last
// error; and the ways a visit is cut short.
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
#include "session/visit_label.h"
#include "session/visit_timer.h"

namespace wmbls {

// Thrown to end the program: unwinds to the top of the visit, which
// returns, and main exits with status 0.
struct ProgramEnd {};

// Thrown where the caller's line is found hung up (or a stop signal came):
// the top of the visit ends it through the common exit.
struct CarrierLost {};

// Thrown by a wait that saw the caller idle too long: the top of the visit
// ends it through the common exit.
struct IdleTimeOut {};

// Thrown by the timer when the caller's minutes are used up: the top of the
// visit tells the caller and leaves the normal way.
struct TimeUp {};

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
        line(platform.serial, platform.console, timer, label) {}

  Platform& io;
  RandomSource& random;
  std::string commandTail;  // the program's arguments joined by blanks

  HostPaths paths;
  GameFiles files{io.disk, paths};
  VisitLabel label;
  VisitTimer timer;
  CallerLine line;
  SerialSettings serial;
  std::string programVersion = "1.0a";
  std::string currencyName = "Crazy Bucks";

  // Errors.
  std::string lastError;  // what the last error said, for the sysop's log
};

// Ends the program with exit status 0.
[[noreturn]] void EndProgram(VisitTimer& timer);

// Ends the visit through the common exit when the caller's line has hung
// up; a local visit has no line to lose.
void CheckCarrier(CallerLine& line);

// The path of a file in the module's directory, to open.
std::string ModuleFilePath(const Session& visit, const std::string& fileName);

// Writes a line on the local screen only, at the cursor in the current
// colour, then a line break; the line is also kept for the sysop's log.
void WriteLocalLine(CallerLine& line, const std::string& text);

}  // namespace wmbls
