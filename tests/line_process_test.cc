// End-to-end: build/wmbls with the caller's line on its standard input and
// output (pipes or a pseudo-terminal), on a socket descriptor handed to it,
// or on a TCP connection it makes to a server of the test.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codec/telnet.h"
#include "platform/launch.h"
#include "testing/host/host_fixture.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

constexpr char kPrompt[] = "PresS AnY KeY To ContinuE";
constexpr char kCommandPrompt[] = " Your Command? ";
constexpr size_t kInsideMarker = 48;  // the "+" while a visit runs

// The module started in a fixture's host directory. `prepare` runs in the
// child before the program: it puts the line where the test wants it.
class LineModule {
 public:
  ~LineModule() {
    child_.Kill();
    if (caller_.fd >= 0) close(caller_.fd);
  }

  // `command` is the program and its arguments; by default the module on
  // node 0.
  void Start(const HostFixture& host, const std::map<std::string, std::string>& env,
             const std::function<void()>& prepare, bool onPty = false,
             std::vector<std::string> command = {}) {
    if (command.empty())
      command = {std::string(WMBLS_BINARY_DIR) + "/wmbls", "N0", "#" + host.moduleDir};
    int master = child_.Start(
        std::move(command), host.hostDir,
        [&] {
          for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
          prepare();
        },
        onPty);
    if (onPty) caller_.fd = master;
  }

  // The caller's end, when it is not the pseudo-terminal's master.
  void SetCallerEnd(int fd) { caller_.fd = fd; }
  int callerEnd() const { return caller_.fd; }
  // A caller's end that the test also writes to through another descriptor.
  void SetTypingEnd(int fd) { typing_ = fd; }

  bool CallerSees(const std::string& text, int times = 1, double seconds = 10) {
    return caller_.Await(text, times, seconds, [this] { child_.PumpErrors(); });
  }
  void Type(const std::string& bytes) {
    int fd = typing_ >= 0 ? typing_ : caller_.fd;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    if (typing_ >= 0) close(typing_);
    typing_ = -1;
    if (caller_.fd >= 0) close(caller_.fd);
    caller_.fd = -1;
  }
  void Signal(int signal) const { child_.Signal(signal); }

  // The wait status once the program has ended, or -1 after `seconds`.
  int Ended(double seconds = 10) {
    return child_.Ended(seconds, [this](int ms) { caller_.Pump(ms); });
  }

  const std::string& caller() const { return caller_.text; }
  const std::string& errors() const { return child_.errors(); }

 private:
  ModuleChild child_;
  OutputReader caller_;
  int typing_ = -1;
};

void ToNull(int fd) {
  int null = open("/dev/null", O_RDWR);
  dup2(null, fd);
  close(null);
}

// The caller's record saved with the inside marker blank.
void ExpectSavedOutside(const HostFixture& host) {
  std::string saved = host.PlayerBytes(1);
  ASSERT_EQ(saved.size(), 240u);
  EXPECT_EQ(saved[kInsideMarker], ' ');
}

// The visit ended as on a lost carrier: in order, the record saved, the
// host's time left kept; within three seconds of `since`.
void ExpectEndedAsCarrierLoss(LineModule& module, const HostFixture& host,
                              SteadyClock::time_point since = SteadyClock::now()) {
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(SecondsSince(since), 3.0);
  ExpectSavedOutside(host);
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), "25\r\n0\r\n");
}

// Title, one key, the command prompt outside the shop.
void ReachTheCommandPrompt(LineModule& module, const HostFixture& host) {
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  EXPECT_EQ(host.PlayerBytes(1)[kInsideMarker], '+');
  module.Type("x");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt)) << module.caller() << module.errors();
}

// ---------------------------------------------------------------------------
// The caller on standard input and output through two pipes.

class StdioPipes {
 public:
  StdioPipes() {
    if (pipe(in_) != 0 || pipe(out_) != 0) std::abort();
  }
  ~StdioPipes() {
    for (int fd : {in_[0], in_[1], out_[0], out_[1]})
      if (fd >= 0) close(fd);
  }
  void Start(LineModule& module, const HostFixture& host,
             std::map<std::string, std::string> env = {}, std::vector<std::string> command = {}) {
    if (command.empty()) env["WMBLS_COM1"] = "stdio";
    int in = in_[0], out = out_[1], others[] = {in_[1], out_[0]};
    module.Start(
        host, env,
        [in, out, others] {
          dup2(in, 0);
          dup2(out, 1);
          for (int fd : others) close(fd);  // the caller's ends are the caller's alone
        },
        false, std::move(command));
    // The test keeps the module's read end, to see its flags afterwards,
    // and hands the rest to the caller.
    close(out_[1]);
    out_[1] = -1;
    module.SetCallerEnd(out_[0]);
    out_[0] = -1;
    module.SetTypingEnd(in_[1]);
    in_[1] = -1;
  }
  // The module's standard input as it left it.
  bool InputLeftBlocking() const { return (fcntl(in_[0], F_GETFL) & O_NONBLOCK) == 0; }

 private:
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
};

TEST(LineOnStdio, PipesCallerLeavesWithStar) {
  HostFixture host;
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host);
  ReachTheCommandPrompt(module, host);
  EXPECT_NE(module.caller().find("\x1b[1;34;40mWelcome to the shop"), std::string::npos);
  module.Type("*");
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_EQ(module.errors(), "");
  ExpectSavedOutside(host);
  EXPECT_TRUE(pipes.InputLeftBlocking());
  // Leaving the normal way writes the time left.
  EXPECT_NE(host.Read(host.hostDir + "TimeLeft.0"), "25\r\n0\r\n");
}

TEST(LineOnStdio, PipesEndOfInputIsCarrierLoss) {
  HostFixture host;
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host);
  ReachTheCommandPrompt(module, host);
  module.HangUp();
  ExpectEndedAsCarrierLoss(module, host);
  EXPECT_TRUE(pipes.InputLeftBlocking());
}

TEST(LineOnStdio, PipesHangUpSignalIsCarrierLoss) {
  HostFixture host;
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host);
  ReachTheCommandPrompt(module, host);
  module.Signal(SIGHUP);
  ExpectEndedAsCarrierLoss(module, host);
  EXPECT_TRUE(pipes.InputLeftBlocking());
}

// ---------------------------------------------------------------------------
// The caller on standard input and output through a pseudo-terminal: the
// module's controlling terminal, as under sshd or a BBS that runs its
// native doors on one.

class StdioPty : public ::testing::Test {
 protected:
  void Start(std::map<std::string, std::string> env = {}) {
    // The settings a new terminal starts with, as the module's will: read
    // from one of the test's own, since the module may have changed its
    // own by the time the test could look.
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave, &before_), 0);
    close(slave);
    close(master);
    env["WMBLS_COM1"] = "stdio";
    module.Start(
        host, env, [] {}, true);
    // A second look at the terminal's settings, through its slave side.
    slave_ = open(ptsname(module.callerEnd()), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
  }
  // Canonical mode and echo as the terminal had them before the module.
  void ExpectTerminalRestored() const {
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before_.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(after.c_oflag & OPOST, before_.c_oflag & OPOST);
  }

  HostFixture host;
  LineModule module;
  int slave_ = -1;
  termios before_{};
};

TEST_F(StdioPty, CallerLeavesWithStarAndTheTerminalIsPutBack) {
  Start();
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw while the visit runs
  module.Type("x");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt)) << module.caller();
  // No sysop's screen on the caller's terminal: no alternate screen, no
  // status line drawn there.
  EXPECT_EQ(module.caller().find("\x1b[?1049h"), std::string::npos);
  module.Type("*");
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_EQ(module.errors(), "");
  ExpectSavedOutside(host);
  ExpectTerminalRestored();
}

TEST_F(StdioPty, ClosingTheTerminalIsCarrierLoss) {
  Start();
  ReachTheCommandPrompt(module, host);
  close(slave_);
  slave_ = -1;
  module.HangUp();
  ExpectEndedAsCarrierLoss(module, host);
}

TEST_F(StdioPty, HangUpSignalIsCarrierLossAndTheTerminalIsPutBack) {
  Start();
  ReachTheCommandPrompt(module, host);
  module.Signal(SIGHUP);
  ExpectEndedAsCarrierLoss(module, host);
  ExpectTerminalRestored();
}

TEST_F(StdioPty, FatalSignalStillPutsTheTerminalBack) {
  Start();
  ReachTheCommandPrompt(module, host);
  module.Signal(SIGQUIT);
  int status = module.Ended();
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  ExpectTerminalRestored();
}

// ---------------------------------------------------------------------------
// A socket handed over as a descriptor, and a connection to a server.

constexpr int kHandedFd = 7;

// The module with one end of a socket pair as descriptor 7, named by
// fd:7; the caller holds the other end.
void StartOnHandedSocket(LineModule& module, const HostFixture& host) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int moduleEnd = pair[1], callerEnd = pair[0];
  module.Start(host, {{"WMBLS_COM1", "fd:" + std::to_string(kHandedFd)}}, [moduleEnd, callerEnd] {
    dup2(moduleEnd, kHandedFd);
    close(callerEnd);
    ToNull(0);
    ToNull(1);
  });
  close(moduleEnd);
  module.SetCallerEnd(callerEnd);
}

TEST(LineOnSocket, DescriptorHandedToTheModule) {
  HostFixture host;
  LineModule module;
  StartOnHandedSocket(module, host);
  ReachTheCommandPrompt(module, host);
  module.Type("*");
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  ExpectSavedOutside(host);
}

TEST(LineOnSocket, ClosedSocketIsCarrierLoss) {
  HostFixture host;
  LineModule module;
  StartOnHandedSocket(module, host);
  ReachTheCommandPrompt(module, host);
  module.HangUp();
  ExpectEndedAsCarrierLoss(module, host);
}

// A listening socket on a free port of 127.0.0.1.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { Stop(); }
  void Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }
  // The module's connection, or -1 after a few seconds.
  int Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(LineOnSocket, ModuleConnectsToTheServerOfTheVisit) {
  HostFixture host;
  Listener server;
  LineModule module;
  module.Start(host, {{"WMBLS_COM1", "tcp:127.0.0.1:" + std::to_string(server.port())}}, [] {
    ToNull(0);
    ToNull(1);
  });
  int connection = server.Accept();
  ASSERT_GE(connection, 0);
  module.SetCallerEnd(connection);
  ReachTheCommandPrompt(module, host);
  module.HangUp();  // the BBS ends the visit's connection
  ExpectEndedAsCarrierLoss(module, host);
}

// A line that cannot be opened counts as a FOSSIL driver that does not
// answer; below that line the report names the line and the system's
// reason. Nothing is written.
struct UnopenedLine {
  const char* name;
  // The value of WMBLS_COM1, from the host's directory.
  std::function<std::string(const HostFixture& host)> value;
  // The line below the FOSSIL line, for that value.
  std::function<std::string(const std::string& value)> cause;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const UnopenedLine& c, std::ostream* out) { *out << c.name; }

class LineThatCannotBeOpened : public ::testing::TestWithParam<UnopenedLine> {};

// The descriptor that the closed-descriptor case names: closed in the child.
constexpr int kClosedDescriptor = 57;

TEST_P(LineThatCannotBeOpened, IsADriverThatDoesNotAnswerAndItsCauseIsNamed) {
  HostFixture host;
  std::string value = GetParam().value(host);
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  LineModule module;
  module.Start(host, {{"WMBLS_COM1", value}}, [] {
    ToNull(0);
    ToNull(1);
    close(kClosedDescriptor);
  });
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_EQ(module.errors(),
            " SYSOP: Fossil was not initialized correctly.\n" + GetParam().cause(value) + "\n");
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players);
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), "25\r\n0\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineThatCannotBeOpened,
    ::testing::Values(
        UnopenedLine{"MissingDevice",
                     [](const HostFixture& host) { return host.hostDir + "no-such-tty"; },
                     [](const std::string& v) {
                       return "cannot open " + v + ": No such file or directory";
                     }},
        UnopenedLine{
            "NotATerminal", [](const HostFixture& host) { return host.hostDir + "MODEM.CFG"; },
            [](const std::string& v) { return v + " is not a serial device or terminal"; }},
        UnopenedLine{
            "RefusedConnection",
            [](const HostFixture&) {
              Listener gone;
              int port = gone.port();
              gone.Stop();  // nobody listens there any more
              return "tcp:127.0.0.1:" + std::to_string(port);
            },
            [](const std::string& v) { return "cannot connect to " + v + ": Connection refused"; }},
        UnopenedLine{"ClosedDescriptor",
                     [](const HostFixture&) { return "fd:" + std::to_string(kClosedDescriptor); },
                     [](const std::string& v) {
                       return v + " is not an open descriptor: Bad file descriptor";
                     }}),
    [](const ::testing::TestParamInfo<UnopenedLine>& one) { return std::string(one.param.name); });

struct BadSetting {
  const char* name;
  std::map<std::string, std::string> env;
  const char* message;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const BadSetting& c, std::ostream* out) { *out << c.name; }

class BadLineSetting : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadLineSetting, IsNamedOnTheLocalScreenAndNothingIsWritten) {
  HostFixture host;
  host.WriteModem("Bob Jones", 1, 0);  // UART mode: no driver check to fall back on
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  LineModule module;
  module.Start(host, GetParam().env, [] {
    ToNull(0);
    ToNull(1);
  });
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_EQ(module.errors(), std::string(" SYSOP: ") + GetParam().message + "\n");
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadLineSetting,
    ::testing::Values(
        BadSetting{"DescriptorWithoutNumber",
                   {{"WMBLS_COM1", "fd:three"}},
                   "WMBLS_COM1=\"fd:three\": fd: needs a descriptor number, as in fd:3"},
        BadSetting{"TcpWithoutPort",
                   {{"WMBLS_COM1", "tcp:localhost"}},
                   "WMBLS_COM1=\"tcp:localhost\": tcp: needs a host and a port from 1 to 65535, "
                   "as in tcp:127.0.0.1:5000"},
        BadSetting{"UnknownKind",
                   {{"WMBLS_COM1", "udp:localhost:9"}},
                   "WMBLS_COM1=\"udp:localhost:9\": unknown kind of line \"udp:\"; expected a "
                   "device path, stdio, fd:<N> or tcp:<host>:<port>"},
        BadSetting{"TelnetNeitherOnNorOff",
                   {{"WMBLS_COM1", "stdio"}, {"WMBLS_TELNET", "yes"}},
                   "WMBLS_TELNET=\"yes\": expected 1 (telnet) or 0"},
        BadSetting{"UnknownCharacterSet",
                   {{"WMBLS_COM1", "stdio"}, {"WMBLS_CHARSET", "latin1"}},
                   "WMBLS_CHARSET=\"latin1\": expected utf-8 or cp437"}),
    [](const ::testing::TestParamInfo<BadSetting>& param) { return param.param.name; });

// ---------------------------------------------------------------------------
// Telnet and UTF-8 on a stdio line.

std::string Iac(uint8_t verb, uint8_t option) {
  return {static_cast<char>(telnet::kIac), static_cast<char>(verb), static_cast<char>(option)};
}

TEST(TelnetOnStdio, NegotiatesAndKeepsCommandsFromTheGame) {
  HostFixture host;
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host, {{"WMBLS_TELNET", "1"}});
  std::string opening = Iac(telnet::kWill, telnet::kEcho) +
                        Iac(telnet::kWill, telnet::kSuppressGoAhead) +
                        Iac(telnet::kDo, telnet::kSuppressGoAhead) +
                        Iac(telnet::kWill, telnet::kBinary) + Iac(telnet::kDo, telnet::kBinary);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  EXPECT_EQ(module.caller().substr(0, opening.size()), opening);
  // The client agrees, asks for a terminal type exchange the module does
  // not support, and starts a subnegotiation: none of it is a key, so the
  // title stays.
  size_t seen = module.caller().size();
  module.Type(Iac(telnet::kDo, telnet::kEcho) + Iac(telnet::kWill, 24) +
              std::string("\xff\xfa\x18\x00xterm\xff\xf0", 11));
  ASSERT_TRUE(module.CallerSees(Iac(telnet::kDont, 24))) << module.caller();
  EXPECT_EQ(module.caller().find(kCommandPrompt, seen), std::string::npos);
  module.Type("x");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt)) << module.caller();
  module.Type("*");
  int status = module.Ended();
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  ExpectSavedOutside(host);
}

TEST(Utf8OnStdio, TitleReachesTheCallerAsGlyphs) {
  HostFixture host;
  host.Write(host.moduleDir + "WIMBLEST.ANS", "\xC9\xCD\xBB \xDB\xB1 Welcome\r\n");
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host, {{"WMBLS_CHARSET", "utf-8"}});
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  EXPECT_NE(module.caller().find("╔═╗ █▒ Welcome"), std::string::npos) << module.caller();
  // The key prompt's guillemets too, and no byte of code page 437 left.
  EXPECT_NE(module.caller().find("«"), std::string::npos);
  EXPECT_EQ(module.caller().find('\xDB'), std::string::npos);
  EXPECT_EQ(module.caller().find('\xC9'), std::string::npos);
  module.Type("x");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt)) << module.caller();
  module.Type("*");
  EXPECT_TRUE(EndedWell(module.Ended())) << module.errors();
}

// ---------------------------------------------------------------------------
// The launcher of telnet and SSH callers.

std::vector<std::string> Launcher(const HostFixture& host,
                                  const std::vector<std::string>& options) {
  std::vector<std::string> command = {std::string(WMBLS_BINARY_DIR) + "/wmbls-launch"};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back(host.hostDir);
  command.push_back(host.moduleDir);
  return command;
}

std::string NodeLock(const HostFixture& host, int node) {
  return host.hostDir + "NODE." + std::to_string(node) + ".LCK";
}

TEST(Launcher, CallerGetsTheFirstFreeNodeAndItStaysBusyDuringTheVisit) {
  HostFixture host;
  int busy = TryLockFile(NodeLock(host, 1));  // a visit running on node 1
  ASSERT_GE(busy, 0);
  LineModule module;
  StdioPipes pipes;
  std::string log = host.RootDir() + "launch.log";
  pipes.Start(module, host, {},
              Launcher(host, {"--telnet", "--nodes", "1-3", "--log", log, "--minutes", "12"}));
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors() << host.Read(log);
  EXPECT_EQ(module.caller().substr(0, 3), "\xff\xfb\x01");  // telnet: WILL ECHO first
  // Node 2, with the files a host game writes for it.
  EXPECT_EQ(host.Read(host.hostDir + "MODEM.2"),
            "Bob Jones\r\n1\r\n0\r\n8\r\n0\r\n1\r\n38400\r\n0\r\n1\r\n");
  EXPECT_EQ(host.Read(host.hostDir + "QUORVEX.2"), host.Read(host.hostDir + "QUORVEX.CFG"));
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.2"), " 12 \r\n 0 \r\n");
  EXPECT_FALSE(host.Exists(host.hostDir + "MODEM.1"));
  EXPECT_EQ(TryLockFile(NodeLock(host, 2)), -1);
  EXPECT_EQ(host.PlayerBytes(1)[kInsideMarker], '+');
  module.Type("x");
  ASSERT_TRUE(module.CallerSees(kCommandPrompt)) << module.caller();
  module.Type("*");
  EXPECT_TRUE(EndedWell(module.Ended())) << host.Read(log);
  ExpectSavedOutside(host);
  // The node is free again once the visit has ended.
  int again = TryLockFile(NodeLock(host, 2));
  EXPECT_GE(again, 0);
  close(again);
  close(busy);
}

TEST(Launcher, EveryNodeBusyIsToldToTheCaller) {
  HostFixture host;
  int one = TryLockFile(NodeLock(host, 1));
  int two = TryLockFile(NodeLock(host, 2));
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  LineModule module;
  StdioPipes pipes;
  pipes.Start(module, host, {}, Launcher(host, {"--nodes", "1-2"}));
  EXPECT_TRUE(EndedWell(module.Ended()));
  EXPECT_EQ(module.caller(), "\r\nEvery node is busy. Please call again later.\r\n");
  // The launcher's report, then the call's two lines in the call log.
  std::string errors = module.errors();
  EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), "wmbls-launch: every node from 1 to 2 is busy\n");
  EXPECT_NE(errors.find(" call end board="), std::string::npos) << errors;
  EXPECT_EQ(errors.substr(errors.size() - std::string("ended=busy\n").size()), "ended=busy\n");
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players);
  close(one);
  close(two);
}

}  // namespace
}  // namespace wmbls
