// The state of one visit below the game's data: the node, the caller's
// names and time, the timer, the colour memory of the output and whether
// an error report has begun the visit's end; and the ways a visit is cut
// short.
//
// A visit is one caller on one node, from the command tail to the end of
// the program. Its state lives in one object, so that tests can run many
// visits in one process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/random.h"
#include "platform/platform.h"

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

// The one-second visit timer. The clock marks a tick pending; the module
// handles it only at its safe points.
struct VisitTimer {
  bool setUp = false;     // the event exists, its ticks are remembered
  bool released = false;  // remembered ticks run
  bool off = false;       // switched off by the exit
  bool pending = false;   // at most one tick waits
  bool inTick = false;    // a tick never runs inside another
  bool expired = false;   // the time is up: no tick runs any more
  double nextTickAt = 0;  // on the monotonic clock
};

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

// What the output path remembers between texts, kept for the whole visit:
// the last intensity and colours sent (as the local screen's interpreter,
// LocalAnsiWriter, read them) and the colour the local screen writes in.
struct ColourMemory {
  int16_t lastIntensity = -1;
  int16_t lastForegroundCode = -1;
  int16_t lastBackgroundCode = -1;
  int16_t localForeground = 7;
  int16_t localBackground = 0;
};

// How far the visit has come, for the sysop's monitor.
enum class VisitStage { kStarting, kTitle, kShop };

struct Session {
  Session(Platform& platform, RandomSource& randomSource) : io(platform), random(randomSource) {}

  Platform& io;
  RandomSource& random;
  std::string commandTail;  // the program's arguments joined by blanks

  // Start-up and main flow.
  int16_t nodeNumber = 0;
  std::string moduleDirectory;  // in capitals, as the texts show it
  // The same directory as the command line spelt it, case kept: where the
  // module's files are opened, so that a report names the path as given.
  // Empty (a visit set up by hand): moduleDirectory.
  std::string moduleDirectoryAsGiven;
  std::string hostDataDirectory;
  std::string newsFilePath;
  std::string bbsUserName;
  std::string callerName = "IGM";
  int32_t minutesLeft = 0;
  int32_t secondsLeft = 0;
  int16_t statusLineEnabled = 0;
  // Shows the time left on the status line, where the status line puts it;
  // set when the status line is drawn, and called by each timer tick.
  void (*showTimeLeft)(Session& visit) = nullptr;
  int16_t remoteCaller = 0;
  std::string programVersion = "1.0a";
  std::string currencyName = "Crazy Bucks";
  // Where the caller is in the shop, by the shop's own name for the place,
  // for the sysop's monitor.
  std::string shopPlace = "outside";
  int16_t chatMode = 0;
  VisitStage stage = VisitStage::kStarting;
  SerialSettings serial;

  // The caller's keys: bytes read from the line but not yet taken (those of
  // callerKeysHeld from callerKeysStart on), how many of them at the front
  // came with the last Enter and outlast a flush, whether the last byte
  // taken was a carriage return, and how many bytes this visit dropped for
  // want of room.
  std::string callerKeysHeld;
  size_t callerKeysStart = 0;
  size_t callerKeysKept = 0;
  bool afterCarriageReturn = false;
  uint64_t callerBytesDropped = 0;
  // When the current wait for a key began (seconds since midnight), or -1.
  double keyWaitStart = -1;

  // The output path.
  ColourMemory colours;
  bool lineStalled = false;  // the visit is ending on a line that takes nothing

  // Timer and errors.
  VisitTimer timer;
  // The main error report (or the name list's) has begun the visit's end:
  // a further error goes to the fatal report, and no stop signal cuts the
  // end short.
  bool errorExitBegun = false;
  std::string lastError;                 // what the last error said, for the sysop's log
  std::vector<std::string> localReport;  // lines shown on the local screen only
};

// Ends the program with exit status 0.
[[noreturn]] void EndProgram(Session& visit);

// Ends the visit through the common exit when the caller's line has hung
// up; a local visit has no line to lose.
void CheckCarrier(Session& visit);

// The path of a file in the module's directory, to open.
std::string ModuleFilePath(const Session& visit, const std::string& fileName);

// Writes a line on the local screen only, at the cursor in the current
// colour, then a line break; the line is also kept for the sysop's log.
void WriteLocalLine(Session& visit, const std::string& line);

}  // namespace wmbls
