/*
 * Simulates the clock, console and serial line, so that waits cost no real time. The chained calls
 * queue events, and nothing arrives until the code under test waits. WaitUntil then moves the
 * clock to the front event or the deadline, whichever comes first, and Deliver puts the event's
 * input where ReadKey and ReadChar find it.
 */
#include "testing/platform/fake_platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace wmbls {

FakeClock::FakeClock() { Set(12, 22, 2026, 10 * 3600.0); }

double FakeClock::SecondsSinceMidnight() { return secondOfDay_; }

std::string FakeClock::Today() {
  using namespace std::chrono;
  year_month_day date{sys_days{days{days_}}};
  char text[40];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return text;
}

// From second 86390, a step of 20 gives second 10 of the next day, while elapsed_ keeps growing
// past midnight.
void FakeClock::Advance(double seconds) {
  elapsed_ += seconds;
  secondOfDay_ += seconds;
  while (secondOfDay_ >= 86400) {
    secondOfDay_ -= 86400;
    ++days_;
  }
}

void FakeClock::Set(int month, int day, int year, double secondsSinceMidnight) {
  using namespace std::chrono;
  sys_days date{year_month_day{std::chrono::year{year},
                               std::chrono::month{static_cast<unsigned>(month)},
                               std::chrono::day{static_cast<unsigned>(day)}}};
  days_ = static_cast<int>(date.time_since_epoch().count());
  secondOfDay_ = secondsSinceMidnight;
}

std::string FakeConsole::ReadKey() {
  if (keys.empty()) return {};
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

PortFound FakeSerial::OpenPort(const LineSettings& s) {
  ++openCount;
  openArguments = {s.port,     s.irq,   s.dataBits,    s.parity,
                   s.stopBits, s.speed, s.flowControl, s.useFossil};
  PortFound found{s.irq};
  if (s.port == 0) return found;
  if (s.useFossil != 0) found.irq = fossilPresent ? kFossilSignature : 0;
  open = true;
  return found;
}

void FakeSerial::SendString(std::string_view bytes) {
  if (!open) return;
  sends.emplace_back(bytes);
  sent.append(bytes);
}

// A closed port claims every byte, so a sender looping on the count still finishes. An open one
// with room 3 takes 3 of 5 bytes and leaves room at 0.
size_t FakeSerial::SendAvailable(std::string_view bytes) {
  if (!open) return bytes.size();
  size_t taken = std::min(room, bytes.size());
  room -= taken;
  if (taken > 0) SendString(bytes.substr(0, taken));
  return taken;
}

uint8_t FakeSerial::ReadChar() {
  if (!CharWaiting()) return 0;
  uint8_t byte = static_cast<uint8_t>(input[inputRead++]);
  // Let go of once all is read, so that reading stays linear.
  if (inputRead == input.size()) LetGoOfInput(false);
  return byte;
}

FakeWorld::FakeWorld() = default;

void FakeWorld::Deliver(const FakeEvent& event) {
  for (const std::string& key : event.keys) console.keys.push_back(key);
  serial.input += event.callerBytes;
  if (event.dropCarrier) serial.carrier = false;
  if (event.action) event.action();
}

void FakeWorld::WaitUntil(double deadline, bool wakeOnInput) {
  ++waits;
  if (!wakeOnInput) {
    // Events due meanwhile still arrive, in order; the sleep goes on.
    while (!events_.empty()) {
      FakeEvent& next = events_.front();
      // A negative readyAt marks a delay not yet started: it counts from the first wait that finds
      // the event at the front, not from when it was queued.
      if (next.readyAt < 0) next.readyAt = clock.Monotonic() + next.delay;
      if (next.readyAt > deadline) break;
      if (next.readyAt > clock.Monotonic()) clock.Advance(next.readyAt - clock.Monotonic());
      // Copied and popped before delivery, as the pop ends the reference and the action may queue
      // more events.
      FakeEvent event = next;
      events_.pop_front();
      Deliver(event);
    }
    if (deadline > clock.Monotonic()) clock.Advance(deadline - clock.Monotonic());
    return;
  }
  bool inputWaiting = !console.keys.empty() || (serial.open && !serial.input.empty());
  // Unread input ends the wait at once, with no time passed and no event delivered.
  if (inputWaiting) return;
  double now = clock.Monotonic();
  if (!events_.empty()) {
    FakeEvent& next = events_.front();
    if (next.readyAt < 0) next.readyAt = now + next.delay;
    // One event at most per wait. At time 10 with deadline 15, a delay of 2 ends the wait at 12; a
    // delay of 8 ends it at 15 with the event still queued, due at 18.
    if (next.readyAt <= deadline) {
      if (next.readyAt > now) clock.Advance(next.readyAt - now);
      FakeEvent event = next;
      events_.pop_front();
      Deliver(event);
      return;
    }
  }
  if (deadline > now) clock.Advance(deadline - now);
}

void FakeWorld::WaitUntilWritable(double deadline) {
  if (serial.room > 0 || !serial.open || !serial.carrier) {
    // Counted here because WaitUntil, which does its own counting, is not reached.
    ++waits;
    return;
  }
  WaitUntil(deadline, false);
}

// Delays add up until the next Push takes them: After(1).After(2) gives the next event a delay of
// 3 and later ones none.
FakeWorld& FakeWorld::After(double seconds) {
  pendingDelay_ += seconds;
  return *this;
}

void FakeWorld::Push(FakeEvent event) {
  event.delay = pendingDelay_;
  pendingDelay_ = 0;
  events_.push_back(std::move(event));
}

FakeWorld& FakeWorld::Keys(const std::vector<std::string>& keys) {
  FakeEvent event;
  event.keys = keys;
  Push(event);
  return *this;
}

FakeWorld& FakeWorld::Key(const std::string& key) { return Keys({key}); }

FakeWorld& FakeWorld::Caller(const std::string& bytes) {
  FakeEvent event;
  event.callerBytes = bytes;
  Push(event);
  return *this;
}

// One event per character, so a wait that wakes on input takes in one at a time; a pending delay
// falls before the first.
FakeWorld& FakeWorld::CallerTypes(const std::string& text) {
  for (char c : text) Caller(std::string(1, c));
  return *this;
}

FakeWorld& FakeWorld::DropCarrier() {
  FakeEvent event;
  event.dropCarrier = true;
  Push(event);
  return *this;
}

FakeWorld& FakeWorld::Do(std::function<void()> action) {
  FakeEvent event;
  event.action = std::move(action);
  Push(event);
  return *this;
}

// A single event, so that both inputs arrive in the same wait.
FakeWorld& FakeWorld::Both(const std::string& key, const std::string& callerBytes) {
  FakeEvent event;
  event.keys = {key};
  event.callerBytes = callerBytes;
  Push(event);
  return *this;
}

}  // namespace wmbls
