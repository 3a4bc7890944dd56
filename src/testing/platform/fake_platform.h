// Fakes of the platform for in-process tests: a clock that moves only when
// told, a keyboard and a caller's line fed from a script, a sent-bytes log,
// and a waiter that moves the clock instead of sleeping.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wmbls {

class FakeClock : public Clock {
 public:
  // Starts on 12-22-2026 at 10:00:00.
  FakeClock();
  double SecondsSinceMidnight() override;
  std::string Today() override;
  double Monotonic() override { return elapsed_; }

  void Advance(double seconds);
  // Puts the clock on a date (month, day, year) and time of day.
  void Set(int month, int day, int year, double secondsSinceMidnight);

 private:
  int days_ = 0;  // days since 1970-01-01
  double secondOfDay_ = 0;
  double elapsed_ = 1000;
};

class FakeConsole : public Console {
 public:
  std::string ReadKey() override;
  void SetStatus(const VisitStatus& status) override { lastStatus = status; }
  std::deque<std::string> keys;  // waiting local keys
  VisitStatus lastStatus;        // as the visit last published it
};

class FakeSerial : public SerialKit {
 public:
  PortFound OpenPort(const LineSettings& settings) override;
  void ClosePort() override {
    ++closeCount;
    open = false;
  }
  void SendString(std::string_view bytes) override;
  size_t SendAvailable(std::string_view bytes) override;
  bool CharWaiting() override { return open && inputRead < input.size(); }
  uint8_t ReadChar() override;
  bool CarrierLost() override { return open && !carrier; }
  void FlushInput() override { LetGoOfInput(true); }
  std::string OpenFailure() const override { return openFailure; }

  bool fossilPresent = true;  // answers the FOSSIL signature on open
  std::string openFailure;    // what the system said when the line did not open
  bool open = false;
  bool carrier = true;
  int closeCount = 0;
  int flushCount = 0;
  int openCount = 0;
  std::vector<int> openArguments;  // port, irq, data, parity, stop, speed, flow, fossil
  std::string sent;                // every byte sent to the caller
  std::vector<std::string> sends;  // one entry per SendString
  std::string input;               // bytes the caller typed, not yet all read
  size_t inputRead = 0;            // how many of them have been read
  // Bytes the line still takes through SendAvailable before it stalls (a
  // caller who stops reading); 0 is a stalled line.
  size_t room = SIZE_MAX;

 private:
  // Lets go of the input; counted when the module asked for it.
  void LetGoOfInput(bool asked) {
    input.clear();
    inputRead = 0;
    if (asked) ++flushCount;
  }
};

// What happens at one moment of a scripted visit.
struct FakeEvent {
  double delay = 0;  // seconds of silence before it, counted from the first wait for it
  std::vector<std::string> keys;  // local keys
  std::string callerBytes;        // bytes from the caller
  bool dropCarrier = false;
  std::function<void()> action;  // run when the event arrives
  double readyAt = -1;           // set at the first wait for it
};

// Ties the fakes together. The waiter hands out one scripted event each time
// the module waits with nothing to read. An event with a delay arrives that
// many seconds after the module began waiting for it: the clock is moved on
// to the deadline of each wait until then, so timers run as in real time.
class FakeWorld : public Waiter {
 public:
  FakeWorld();
  void WaitUntil(double deadline, bool wakeOnInput = true) override;
  // Returns at once while the line has room; else sleeps to the deadline,
  // events due meanwhile arriving.
  void WaitUntilWritable(double deadline) override;

  // Script helpers: each adds one event that arrives at the next wait.
  FakeWorld& Key(const std::string& key);
  FakeWorld& Keys(const std::vector<std::string>& keys);
  FakeWorld& Caller(const std::string& bytes);
  FakeWorld& DropCarrier();
  // Runs `action` when the module next waits with nothing to read.
  FakeWorld& Do(std::function<void()> action);
  // A local key and caller bytes arriving at the same moment.
  FakeWorld& Both(const std::string& key, const std::string& callerBytes);
  // The next scripted event arrives only after `seconds` of silence.
  FakeWorld& After(double seconds);
  // Caller's keys one per wait: each character is its own event.
  FakeWorld& CallerTypes(const std::string& text);

  bool ScriptDone() const { return events_.empty(); }
  int waits = 0;

  FakeClock clock;
  FakeConsole console;
  FakeSerial serial;
  Platform Make(Disk& disk) { return Platform{clock, disk, console, serial, *this}; }

 private:
  void Deliver(const FakeEvent& event);
  void Push(FakeEvent event);
  std::deque<FakeEvent> events_;
  double pendingDelay_ = 0;
};

}  // namespace wmbls
