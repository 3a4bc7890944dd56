// The state of one visit: what every part of the module reads and sets.
//
// A visit is one caller on one node, from the command tail to the end of
// the program. Everything lives in one Visit object, so that tests can run
// many visits in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/random.h"
#include "gamedata/player_record.h"
#include "platform/platform.h"
#include "shop/stuff_tables.h"

namespace wmbls {

// The error handlers; exactly one is in force at any time.
enum class ErrorHandler { kMain, kStuff, kNoName, kFatal };

// Thrown to end the program: unwinds to RunVisit, which returns, and main
// exits with status 0.
struct ProgramEnd {};

// The one-second visit timer. The clock marks a tick pending; the module
// handles it only at its safe points.
struct VisitTimer {
  bool setUp = false;     // the event exists (start-up step 5)
  bool released = false;  // ticks run (start-up step 13)
  bool off = false;       // switched off by ExitVisit
  bool pending = false;   // at most one tick waits
  bool inTick = false;    // a tick never runs inside another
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

struct Visit {
  Visit(Platform& platform, RandomSource& randomSource) : io(platform), random(randomSource) {}

  Platform& io;
  RandomSource& random;
  std::string commandTail;  // the program's arguments joined by blanks

  // Start-up and main flow.
  int16_t nodeNumber = 0;
  std::string moduleDirectory;
  std::string hostDataDirectory;
  std::string newsFilePath;
  std::string bbsUserName;
  std::string callerName = "IGM";
  int32_t minutesLeft = 0;
  int32_t secondsLeft = 0;
  int16_t statusLineEnabled = 0;
  int16_t remoteCaller = 0;
  std::string errorContext;
  std::string programVersion = "1.0a";
  std::string currencyName = "Crazy Bucks";
  std::string callerAddress;
  int16_t callerLoaded = 0;
  int16_t playerRecordLength = kPlayerRecordLength;
  int16_t shopLocation = 1;
  int16_t nextFileFromModuleDirectory = 0;
  int16_t chatMode = 0;
  SerialSettings serial;

  // The caller's keys: bytes read from the line but not yet taken, and
  // whether the last byte taken was a carriage return.
  std::string callerKeysHeld;
  bool afterCarriageReturn = false;

  // Local screen writer.
  int16_t lastIntensity = -1;
  int16_t lastForegroundCode = -1;
  int16_t lastBackgroundCode = -1;
  int16_t localForeground = 7;
  int16_t localBackground = 0;

  // Player file.
  PlayerRecord foundPlayer;
  int16_t foundRecordNumber = 0;
  PlayerRecord callerPlayer;
  int16_t callerRecordNumber = 0;
  int16_t callerLevel = 0;

  // The shop.
  StuffTables stuff;
  std::string commandKeys;

  // Timer and errors.
  VisitTimer timer;
  ErrorHandler handlerInForce = ErrorHandler::kMain;
  std::string lastError;                 // what the last error said, for the sysop's log
  std::vector<std::string> localReport;  // lines shown on the local screen only
};

// Runs a whole visit: the start-up, the shop, and whichever handler an error
// calls for, until the program ends. Returns the exit status (always 0).
int RunVisit(Visit& visit);
// The same with `entry` in place of the start-up: one routine run the way a
// visit runs it, under the error handler in force.
int RunVisit(Visit& visit, std::function<void()> entry);

// Makes `handler` the one in force.
void InstallHandler(Visit& visit, ErrorHandler handler);

// Ends the program with exit status 0.
[[noreturn]] void EndProgram(Visit& visit);

// Writes a line on the local screen only, at the cursor in the current
// colour, then a line break; the line is also kept for the sysop's log.
void WriteLocalLine(Visit& visit, const std::string& line);

}  // namespace wmbls
