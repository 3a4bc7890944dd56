// End-to-end: build/wmbls on a socket whose caller sends without end, for
// WMBLS_FLOOD_SECONDS (30 by default): a paste at 2 MB/s into the name
// field, and a flood of telnet commands at the command prompt. The module's
// memory stays small, the time left shown afterwards is the time that
// passed, and a hang-up signal ends the visit at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/host/host_fixture.h"
#include "testing/platform/sanitized.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

constexpr int kHandedFd = 7;
constexpr double kPasteBytesPerSecond = 2e6;
// How long the module may take, once a flood stops, to read what the line
// still holds of it and answer.
constexpr double kDrainSeconds = 60;
constexpr long kMostResidentKiB = 8 * 1024;
constexpr char kCommand[] = " Your Command? ";
constexpr char kDroppedReport[] = " SYSOP: The caller sent more than the module holds; ";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

double FloodSeconds() {
  const char* value = std::getenv("WMBLS_FLOOD_SECONDS");
  return value != nullptr && std::atof(value) > 0 ? std::atof(value) : 30;
}

// The resident memory of a process in KiB, or -1.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  return -1;
}

// The module on node 0 with one end of a socket pair as its line; the test
// is the caller on the other end.
class FloodedModule {
 public:
  explicit FloodedModule(bool telnet) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
    int moduleEnd = pair[1], callerEnd = pair[0];
    started_ = SteadyClock::now();
    child_.Start(
        {std::string(WMBLS_BINARY_DIR) + "/wmbls", "N0", "#" + host.moduleDir}, host.hostDir,
        [moduleEnd, callerEnd, telnet] {
          dup2(moduleEnd, kHandedFd);
          close(callerEnd);
          setenv("WMBLS_COM1", ("fd:" + std::to_string(kHandedFd)).c_str(), 1);
          if (telnet) setenv("WMBLS_TELNET", "1", 1);
          // The sanitizer keeps freed memory back for a while (its
          // quarantine), which would read as growth of the module.
          if (Sanitized()) {
            const char* found = std::getenv("ASAN_OPTIONS");
            std::string options = found != nullptr ? found : "";
            options += ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
          }
          int null = open("/dev/null", O_RDWR);
          dup2(null, 0);
          dup2(null, 1);
          close(null);
        },
        false);
    close(moduleEnd);
    caller_.fd = callerEnd;
  }
  ~FloodedModule() {
    child_.Kill();
    close(caller_.fd);
  }

  bool Sees(const std::string& text, int times = 1, double seconds = 10) {
    return caller_.Await(text, times, seconds, [this] { child_.PumpErrors(); });
  }
  // Waits, reading the module's output meanwhile, until the module has
  // read all that the line holds of what the caller sent, for at most
  // `seconds`.
  bool LineRead(double seconds) {
    auto start = SteadyClock::now();
    for (;;) {
      int unread = 0;
      if (ioctl(caller_.fd, SIOCOUTQ, &unread) != 0) return false;
      if (unread == 0) return true;
      if (SecondsSince(start) > seconds) return false;
      caller_.Pump(20);
      child_.PumpErrors();
    }
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(caller_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Sends `piece` over and over, as fast as `bytesPerSecond` allows (0: as
  // fast as the line takes it), for `seconds`, reading the module's output
  // meanwhile; notes the largest resident memory seen. Returns the bytes
  // sent.
  size_t Flood(double seconds, double bytesPerSecond, const std::string& piece) {
    StartFlood(bytesPerSecond, piece);
    residentAtStart = ResidentKiB(child_.pid());
    while (SecondsSince(floodStart_) < seconds) FloodFor(10);
    return StopFlood();
  }

  // Floods as Flood does, sends a hang-up signal after `seconds` and goes
  // on flooding: the visit must end, in order, within `limit` of it.
  void HangUpDuringAFlood(double seconds, double limit, double bytesPerSecond,
                          const std::string& piece) {
    StartFlood(bytesPerSecond, piece);
    while (SecondsSince(floodStart_) < seconds) FloodFor(10);
    auto signalled = SteadyClock::now();
    child_.Signal(SIGHUP);
    int status = child_.Ended(5, [this](int ms) { FloodFor(ms); });
    double took = SecondsSince(signalled);
    StopFlood();
    EXPECT_TRUE(EndedWell(status)) << status << child_.errors();
    EXPECT_LT(took, limit);
  }

  // The time left that the last command prompt shows, in seconds.
  int PromptSecondsLeft() const {
    size_t prompt = caller_.text.rfind(kCommand);
    size_t label = caller_.text.rfind("Time Left: ", prompt);
    if (prompt == std::string::npos || label == std::string::npos) return -1;
    // "Time Left: " ESC[..m minutes ":" seconds
    size_t digits = caller_.text.find('m', label + 11) + 1;
    int minutes = std::atoi(caller_.text.c_str() + digits);
    size_t colon = caller_.text.find(':', digits);
    return minutes * 60 + std::atoi(caller_.text.c_str() + colon + 1);
  }

  // Memory: the whole module under the bound in the normal build; in the
  // sanitizers' build, whose shadow memory comes on top, what it grew by.
  void ExpectSmallMemory() const {
    ::testing::Test::RecordProperty("most_resident_kib", std::to_string(mostResident));
    ::testing::Test::RecordProperty("resident_at_start_kib", std::to_string(residentAtStart));
    ASSERT_GT(mostResident, 0);
    if (Sanitized())
      EXPECT_LT(mostResident - residentAtStart, kMostResidentKiB);
    else
      EXPECT_LT(mostResident, kMostResidentKiB);
  }

  double SecondsRunning() const { return SecondsSince(started_); }
  const std::string& seen() const { return caller_.text; }
  const std::string& errors() const { return child_.errors(); }

  HostFixture host;
  long mostResident = 0;
  long residentAtStart = 0;

 private:
  void StartFlood(double bytesPerSecond, const std::string& piece) {
    floodStart_ = SteadyClock::now();
    rate_ = bytesPerSecond;
    // What the caller sends, over and over: whole pieces.
    block_.clear();
    while (block_.size() < 262144) block_ += piece;
    offset_ = 0;
    sent_ = 0;
    lastSample_ = -1;
  }
  size_t StopFlood() const { return sent_; }
  // About `ms` milliseconds of flooding: the line is given what is due
  // until it takes no more, then the module's output is read.
  void FloodFor(int ms) {
    auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < until) {
      double now = SecondsSince(floodStart_);
      if (now - lastSample_ >= 0.1) {
        mostResident = std::max(mostResident, ResidentKiB(child_.pid()));
        lastSample_ = now;
      }
      size_t allowed = rate_ > 0 ? static_cast<size_t>(now * rate_) : SIZE_MAX;
      while (sent_ < allowed) {
        size_t count = std::min(allowed - sent_, block_.size() - offset_);
        ssize_t n = send(caller_.fd, block_.data() + offset_, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        offset_ = (offset_ + static_cast<size_t>(n)) % block_.size();
        sent_ += static_cast<size_t>(n);
      }
      pollfd p{caller_.fd, POLLIN | POLLOUT, 0};
      poll(&p, 1, 1);
      if (p.revents & POLLIN) caller_.Pump(0);
    }
  }

  SteadyClock::time_point floodStart_;
  double rate_ = 0;
  std::string block_;
  size_t offset_ = 0;
  size_t sent_ = 0;
  double lastSample_ = -1;
  ModuleChild child_;
  OutputReader caller_;
  SteadyClock::time_point started_;
};

// The time the last prompt shows against the wall clock since the start.
void ExpectChargedLikeTheWallClock(const FloodedModule& module) {
  int left = module.PromptSecondsLeft();
  ASSERT_GE(left, 0) << module.seen().substr(module.seen().size() - 400);
  EXPECT_NEAR(25 * 60 - left, module.SecondsRunning(), 2.0);
}

TEST(FloodedLine, APasteWithoutEndAtTheNameField) {
  FloodedModule module(false);
  ASSERT_TRUE(module.Sees("PresS AnY KeY To ContinuE")) << module.errors();
  module.Type("x");
  ASSERT_TRUE(module.Sees(kCommand));
  module.Type("e");
  ASSERT_TRUE(module.Sees(kCommand, 2));
  module.Type("b");
  ASSERT_TRUE(module.Sees("Who are you shopping for?"));
  const std::string words = "quite a long paste of words that never ends ";
  size_t sent = module.Flood(FloodSeconds(), kPasteBytesPerSecond, words);
  EXPECT_GT(sent, 1000000u);
  // The module reads what the line still holds of the paste at its own
  // pace, never waiting for more (within a minute even on a machine busy
  // with other tests). Enter comes after that, as a caller's Enter after
  // the paste: one typed while the paste still pours in finds the module's
  // hold full and is dropped with the paste.
  ASSERT_TRUE(module.LineRead(kDrainSeconds)) << module.errors();
  // Enter ends the name; nobody is called that, and the prompt comes back
  // once the module has taken what it holds of the paste.
  module.Type("\r");
  ASSERT_TRUE(module.Sees("never seen that patient", 1, kDrainSeconds)) << module.errors();
  ASSERT_TRUE(module.Sees(kCommand, 3));
  ExpectChargedLikeTheWallClock(module);
  module.ExpectSmallMemory();
  // Back in the field, the paste again: a hang-up signal ends the visit.
  module.Type("b");
  ASSERT_TRUE(module.Sees("Who are you shopping for?", 2));
  module.HangUpDuringAFlood(2, 1.0, kPasteBytesPerSecond, words);
  // What the module had no room for was dropped: the sysop's log says so
  // once for the visit, the caller never.
  EXPECT_EQ(Count(module.errors(), kDroppedReport), 1u) << module.errors();
  EXPECT_EQ(Count(module.seen(), kDroppedReport), 0u);
}

TEST(FloodedLine, ATelnetCommandFloodAtThePrompt) {
  FloodedModule module(true);
  ASSERT_TRUE(module.Sees("PresS AnY KeY To ContinuE")) << module.errors();
  module.Type("x");
  ASSERT_TRUE(module.Sees(kCommand));
  const std::string nops = [] {
    std::string text;
    for (int i = 0; i < 2048; ++i) text += "\xFF\xF1";  // IAC NOP
    return text;
  }();
  // Half the time NOPs, then one subnegotiation that goes on to the end.
  double half = FloodSeconds() / 2;
  module.Flood(half, 0, nops);
  module.Type("\xFF\xFA\x18");  // IAC SB TERMINAL-TYPE
  const std::string inside(4096, 'x');
  module.Flood(half, 0, inside);
  // The subnegotiation ends, and "?" draws the place again.
  module.Type("\xFF\xF0?");
  ASSERT_TRUE(module.Sees(kCommand, 2, kDrainSeconds)) << module.errors();
  ExpectChargedLikeTheWallClock(module);
  module.ExpectSmallMemory();
  module.HangUpDuringAFlood(2, 1.0, 0, nops);
}

}  // namespace
}  // namespace wmbls
