// The call log of whole calls: build/wmbls-launch handed a TCP connection
// as the system's servers hand it over (on standard input and output),
// taking a node and becoming build/wmbls there, for each way a call ends;
// and the module run on its own, whose standard error is as it always was.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/call_log.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/case_names.h"
#include "testing/platform/lock_holder.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

constexpr char kTitle[] = "PresS AnY KeY To ContinuE";
constexpr char kPrompt[] = "Your Command?";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir.append("/") + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A caller connected over TCP to the program, whose standard input and
// output are the accepted connection, as with systemd's Accept=yes or inetd.
class TcpCall {
 public:
  TcpCall() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    caller_.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(caller_.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockaddr_in local{};
    size = sizeof local;
    getsockname(caller_.fd, reinterpret_cast<sockaddr*>(&local), &size);
    callerPort_ = ntohs(local.sin_port);
    line_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(line_, 0);
  }
  ~TcpCall() {
    child_.Kill();
    for (int fd : {listener_, line_, caller_.fd})
      if (fd >= 0) close(fd);
  }

  // Starts `argv` in `hostDir` on the line, with WMBLS_COM1 naming it when
  // `lineOnStdio` (the module alone; the launcher sets it itself).
  void Start(const std::vector<std::string>& argv, const std::string& hostDir,
             bool lineOnStdio = false) {
    int line = line_;
    child_.Start(
        argv, hostDir,
        [line, lineOnStdio] {
          dup2(line, 0);
          dup2(line, 1);
          if (lineOnStdio) setenv("WMBLS_COM1", "stdio", 1);
        },
        false);
    close(line_);
    line_ = -1;
  }
  bool CallerSees(const std::string& text, double seconds = 20) {
    return caller_.Await(text, 1, seconds, [this] { child_.PumpErrors(); });
  }
  void Types(const std::string& keys) const {
    ASSERT_EQ(write(caller_.fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void HangsUp() {
    close(caller_.fd);
    caller_.fd = -1;
  }
  void Signal(int signal) const { child_.Signal(signal); }
  int Ended(double seconds) {
    return child_.Ended(seconds, [this](int ms) { caller_.Pump(ms); });
  }
  std::string Peer() const { return "127.0.0.1:" + std::to_string(callerPort_); }
  const std::string& errors() const { return child_.errors(); }
  const std::string& seen() const { return caller_.text; }

 private:
  int listener_ = -1;
  int line_ = -1;
  OutputReader caller_;
  int callerPort_ = 0;
  ModuleChild child_;
};

struct CallCase {
  const char* name;
  std::vector<std::string> options;  // the launcher's, before its directories
  std::function<void(HostFixture&)> arrange;
  std::function<void(TcpCall&)> caller;
  CallEnding ending;
  std::string user, game;
  std::optional<int> node;
  std::string cause;         // of an error: its start
  std::string report;        // a report of the module's, with the node
  bool fasterClock = false;  // run under faketime, sixty times as fast
};

std::string Label(const CallCase& c) { return c.name; }
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class CallLogOfWholeCalls : public ::testing::TestWithParam<CallCase> {};

// The two lines of the call in the log, with every field; the module's
// reports between them with their time and node; nothing else in the log
// but the launcher's own reports.
TEST_P(CallLogOfWholeCalls, TheLogTellsWhoCalledAndHowTheCallEnded) {
  const CallCase& c = GetParam();
  if (c.fasterClock && !OnPath("faketime"))
    GTEST_SKIP() << "faketime is not installed (tools/install-deps.sh installs it)";
  HostFixture host;
  c.arrange(host);
  // Another node's visit holds Bobby's record; another launcher node 1.
  LockHolder inside(host.moduleDir + "INSIDE.1.LCK");
  if (c.ending != CallEnding::kAlreadyInside) inside.Release();
  int nodeLock = -1;
  if (c.ending == CallEnding::kBusy) {
    nodeLock = open((host.hostDir + "NODE.1.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(nodeLock, LOCK_EX), 0);
  }
  std::string log = host.RootDir() + "calls.log";
  std::vector<std::string> argv;
  // The clock's library goes before everything else, AddressSanitizer's
  // runtime of a sanitized build included, which is told to allow it.
  if (c.fasterClock)
    argv = {"/usr/bin/env", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", "faketime",
            "-f", "+0 x60"};
  argv.push_back(std::string(WMBLS_BINARY_DIR) + "/wmbls-launch");
  argv.insert(argv.end(), {"--nodes", "1-1", "--log", log});
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  argv.insert(argv.end(), {host.hostDir, host.moduleDir});

  TcpCall call;
  call.Start(argv, host.hostDir);
  c.caller(call);
  int status = call.Ended(30);
  if (nodeLock >= 0) close(nodeLock);
  ASSERT_NE(status, -1) << "the call did not end; the caller saw: " << call.seen();
  EXPECT_EQ(call.errors(), "") << "standard error goes to the log";

  std::vector<CallLine> lines;
  std::istringstream text(ReadAll(log));
  for (std::string line; std::getline(text, line);) {
    std::optional<CallLine> parsed = ParseCallLine(line);
    if (parsed) {
      lines.push_back(*parsed);
    } else {
      EXPECT_EQ(line.rfind("wmbls-launch: ", 0), 0u) << "not a line of the log: " << line;
    }
  }
  ASSERT_GE(lines.size(), 2u) << ReadAll(log);
  const CallLine& in = lines.front();
  const CallLine& end = lines.back();
  EXPECT_EQ(in.kind, CallLine::Kind::kIn);
  EXPECT_EQ(end.kind, CallLine::Kind::kEnd);
  std::string board = std::filesystem::canonical(host.hostDir).string();
  for (const CallLine* line : {&in, &end}) {
    EXPECT_TRUE(line->time.has_value());
    EXPECT_EQ(line->board, board);
    EXPECT_EQ(line->node, c.node);
    EXPECT_EQ(line->user, c.user);
    EXPECT_EQ(line->game, c.game);
    EXPECT_EQ(line->peer, call.Peer());
  }
  EXPECT_EQ(end.ending, c.ending) << ReadAll(log);
  if (c.ending == CallEnding::kError) {
    EXPECT_EQ(end.text.rfind(c.cause, 0), 0u) << end.text;
  }
  // The length of the call, from the two stamps and as the end tells it.
  if (in.time && end.time && !c.fasterClock) {
    int64_t between = SecondsSinceEpoch(*end.time) - SecondsSinceEpoch(*in.time);
    EXPECT_LE(end.seconds, between + 1);
    EXPECT_GE(end.seconds, between - 1);
  }
  bool reported = false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, CallLine::Kind::kReport);
    EXPECT_EQ(lines[i].node, c.node);
    EXPECT_TRUE(lines[i].time.has_value());
    reported = reported || lines[i].text == c.report;
  }
  EXPECT_EQ(reported, !c.report.empty()) << ReadAll(log);
}

void LeavesTheShop(TcpCall& call) {
  ASSERT_TRUE(call.CallerSees(kTitle)) << call.seen();
  call.Types("x");
  ASSERT_TRUE(call.CallerSees(kPrompt)) << call.seen();
  call.Types("*");
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, CallLogOfWholeCalls,
    ::testing::Values(
        CallCase{"Left",
                 {},
                 [](HostFixture&) {},
                 LeavesTheShop,
                 CallEnding::kLeft,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "",
                 "",
                 false},
        CallCase{"HungUp",
                 {},
                 [](HostFixture&) {},
                 [](TcpCall& call) {
                   ASSERT_TRUE(call.CallerSees(kTitle)) << call.seen();
                   call.HangsUp();
                 },
                 CallEnding::kHungUp,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "",
                 "",
                 false},
        CallCase{
            "TimeUp",
            {"--minutes", "0"},
            [](HostFixture&) {},
            [](TcpCall& call) { ASSERT_TRUE(call.CallerSees("Your time is up")) << call.seen(); },
            CallEnding::kTimeUp,
            "Bob Jones",
            "Bobby",
            1,
            "",
            "",
            false},
        // Two minutes without a key, on a clock sixty times as fast.
        CallCase{"Idle",
                 {},
                 [](HostFixture&) {},
                 [](TcpCall& call) { ASSERT_TRUE(call.CallerSees(kTitle)) << call.seen(); },
                 CallEnding::kIdle,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "",
                 "",
                 true},
        CallCase{"CutOffByTheSysop",
                 {},
                 [](HostFixture&) {},
                 [](TcpCall& call) {
                   ASSERT_TRUE(call.CallerSees(kTitle)) << call.seen();
                   call.Signal(SIGTERM);  // the launcher has become the module
                 },
                 CallEnding::kCutOff,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "",
                 "",
                 false},
        CallCase{"Busy",
                 {},
                 [](HostFixture&) {},
                 [](TcpCall& call) { ASSERT_TRUE(call.CallerSees("Every node is busy.")); },
                 CallEnding::kBusy,
                 "Bob Jones",
                 "",
                 std::nullopt,
                 "",
                 "",
                 false},
        CallCase{"AlreadyInside",
                 {},
                 [](HostFixture&) {},
                 [](TcpCall& call) {
                   ASSERT_TRUE(call.CallerSees("already")) << call.seen();
                   call.Types("x");
                 },
                 CallEnding::kAlreadyInside,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "",
                 "Sysop: Bobby is already inside on another node.",
                 false},
        // Turned away by the launcher, before it takes a node.
        CallCase{"UnknownCaller",
                 {"--caller", "Nobody Known"},
                 [](HostFixture&) {},
                 [](TcpCall&) {},
                 CallEnding::kUnknownCaller,
                 "Nobody Known",
                 "",
                 std::nullopt,
                 "",
                 "",
                 false},
        CallCase{"ErrorInTheModule",
                 {},
                 [](HostFixture& host) { std::remove((host.moduleDir + "WIMBLEST.ANS").c_str()); },
                 [](TcpCall&) {},
                 CallEnding::kError,
                 "Bob Jones",
                 "Bobby",
                 1,
                 "cannot open ",
                 "Error Encountered:",
                 false},
        CallCase{"ErrorBeforeTheModule",
                 {},
                 [](HostFixture& host) { std::filesystem::remove_all(host.moduleDir); },
                 [](TcpCall& call) { ASSERT_TRUE(call.CallerSees("cannot be started")); },
                 CallEnding::kError,
                 "Bob Jones",
                 "",
                 std::nullopt,
                 "cannot use the module directory ",
                 "",
                 false}),
    CaseName<CallCase>);

// Without --log the lines go to standard error, as a systemd unit sends it
// to the journal.
TEST(CallLogOfWholeCallsOnStandardError, TheLinesGoWhereTheReportsGo) {
  HostFixture host;
  TcpCall call;
  call.Start({std::string(WMBLS_BINARY_DIR) + "/wmbls-launch", "--nodes", "2-2", host.hostDir,
              host.moduleDir},
             host.hostDir);
  LeavesTheShop(call);
  ASSERT_NE(call.Ended(30), -1);
  std::istringstream text(call.errors());
  std::vector<CallLine> lines;
  for (std::string line; std::getline(text, line);) {
    // The launcher's own reports (a warning of open directories) stand
    // beside the call's lines.
    if (line.rfind("wmbls-launch: ", 0) == 0) continue;
    std::optional<CallLine> parsed = ParseCallLine(line);
    ASSERT_TRUE(parsed.has_value()) << line;
    lines.push_back(*parsed);
  }
  ASSERT_EQ(lines.size(), 2u) << call.errors();
  EXPECT_EQ(lines[0].kind, CallLine::Kind::kIn);
  EXPECT_EQ(lines[1].ending, CallEnding::kLeft);
  EXPECT_EQ(lines[1].node, 2);
}

// The module run by a BBS on its own writes no call lines: its standard
// error holds its reports as the local screen shows them, as ever.
TEST(CallLogOfWholeCallsModuleAlone, StandardErrorIsAsItAlwaysWas) {
  for (bool alreadyInside : {false, true}) {
    HostFixture host;
    LockHolder inside(host.moduleDir + "INSIDE.1.LCK");
    if (!alreadyInside) inside.Release();
    unsetenv("WMBLS_CALL_LOG");
    TcpCall call;
    call.Start({std::string(WMBLS_BINARY_DIR) + "/wmbls", "N0", "#" + host.moduleDir}, host.hostDir,
               true);
    if (alreadyInside) {
      ASSERT_TRUE(call.CallerSees("already")) << call.seen();
      call.Types("x");
    } else {
      LeavesTheShop(call);
    }
    ASSERT_NE(call.Ended(30), -1);
    EXPECT_EQ(call.errors(),
              alreadyInside ? "Sysop: Bobby is already inside on another node.\n" : "");
  }
}

}  // namespace
}  // namespace wmbls
