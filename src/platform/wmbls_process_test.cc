// End-to-end: build/wmbls run as a process in a host directory, the caller
// on a pseudo-terminal named by WMBLS_COM1, the sysop's terminal either
// absent or a second pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/host_fixture.h"

namespace wmbls {
namespace {

using SteadyClock = std::chrono::steady_clock;

double Since(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Collects what arrives on a descriptor.
struct Reader {
  int fd = -1;
  std::string text;
  void Pump(int ms) {
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buffer[8192];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
      if (n <= 0 && !(p.revents & POLLIN)) fd = -1;
    }
  }
};

class ModuleProcess {
 public:
  // The caller's line: the master side of a pseudo-terminal.
  ModuleProcess() {
    line_.fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line_.fd < 0 || grantpt(line_.fd) != 0 || unlockpt(line_.fd) != 0) std::abort();
    slavePath_ = ptsname(line_.fd);
  }
  ~ModuleProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (line_.fd >= 0) close(line_.fd);
    if (sysop_.fd >= 0) close(sysop_.fd);
    if (errors_.fd >= 0) close(errors_.fd);
  }

  // Starts wmbls in `host`'s directory. With `onTerminal` its standard input
  // and output are a pseudo-terminal (the sysop's); otherwise /dev/null.
  void Start(const HostFixture& host, bool onTerminal, const std::string& com1 = "") {
    std::string binary = std::string(WMBLS_BINARY_DIR) + "/wmbls";
    std::string device = com1.empty() ? slavePath_ : com1;
    std::string tail = "#" + host.moduleDir;
    int errorPipe[2];
    if (pipe(errorPipe) != 0) std::abort();
    auto child = [&] {
      dup2(errorPipe[1], 2);
      close(errorPipe[0]);
      close(errorPipe[1]);
      if (chdir(host.hostDir.c_str()) != 0) _exit(120);
      setenv("WMBLS_COM1", device.c_str(), 1);
      execl(binary.c_str(), binary.c_str(), "N0", tail.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    };
    if (onTerminal) {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      pid_ = forkpty(&sysop_.fd, nullptr, nullptr, &size);
      if (pid_ == 0) child();
    } else {
      pid_ = fork();
      if (pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        child();
      }
    }
    ASSERT_GT(pid_, 0);
    close(errorPipe[1]);
    errors_.fd = errorPipe[0];
  }

  // Waits until the caller has received `text`.
  bool CallerSees(const std::string& text, double seconds = 10) {
    return WaitFor(line_, text, seconds);
  }
  bool SysopSees(const std::string& text, double seconds = 10) {
    return WaitFor(sysop_, text, seconds);
  }
  void CallerTypes(const std::string& bytes) {
    ASSERT_EQ(write(line_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void SysopTypes(const std::string& bytes) {
    ASSERT_EQ(write(sysop_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    close(line_.fd);
    line_.fd = -1;
  }
  void Signal(int signal) { kill(pid_, signal); }

  // The wait status once the program has ended, or -1 after `seconds`.
  int Ended(double seconds) {
    auto start = SteadyClock::now();
    while (Since(start) < seconds) {
      PumpAll(10);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        for (int i = 0; i < 5; ++i) PumpAll(10);
        return status;
      }
    }
    return -1;
  }

  const std::string& caller() const { return line_.text; }
  const std::string& sysop() const { return sysop_.text; }
  const std::string& errors() const { return errors_.text; }

 private:
  void PumpAll(int ms) {
    line_.Pump(ms);
    sysop_.Pump(0);
    errors_.Pump(0);
  }
  bool WaitFor(Reader& reader, const std::string& text, double seconds) {
    auto start = SteadyClock::now();
    while (reader.text.find(text) == std::string::npos) {
      if (Since(start) > seconds) return false;
      reader.Pump(20);
      if (&reader != &line_) line_.Pump(0);
      if (&reader != &sysop_) sysop_.Pump(0);
      errors_.Pump(0);
    }
    return true;
  }

  pid_t pid_ = -1;
  std::string slavePath_;
  Reader line_;
  Reader sysop_;
  Reader errors_;
};

bool EndedWell(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

constexpr char kPrompt[] = "PresS AnY KeY To ContinuE";

TEST(WmblsProcess, RemoteCallerSeesTheTitleAndLeaves) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.caller() << module.errors();
  EXPECT_NE(module.caller().find("\x1b[1;34;40mWelcome to the shop"), std::string::npos);
  module.CallerTypes("x");
  ASSERT_TRUE(module.CallerSees(" Your Command? ")) << module.caller() << module.errors();
  module.CallerTypes("*");  // leaves from outside the shop
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  // The echo of the key, then light grey, 35 backspaces and a line break,
  // every byte as the module sent it (code page 437, CR LF untouched).
  std::string expected = std::string(kPrompt) + "\xaf\x1b[0;37;40m\xaf\x1b[1;37;40m\xaf" "x" +
                         "\x1b[0;37;40m" + std::string(35, '\b') + "\r\n";
  EXPECT_NE(module.caller().find(expected), std::string::npos);
}

TEST(WmblsProcess, MissingFossilDeviceEndsWithTheSysopMessage) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false, "/nonexistent/wmbls-line");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_NE(module.errors().find("SYSOP: Fossil was not initialized correctly."), std::string::npos)
      << module.errors();
  EXPECT_EQ(module.caller(), "");
}

TEST(WmblsProcess, HangingUpEndsTheVisitPromptly) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
  auto start = SteadyClock::now();
  module.HangUp();
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(Since(start), 3.0);
}

TEST(WmblsProcess, TerminationSignalEndsTheVisitInOrder) {
  for (int signal : {SIGTERM, SIGHUP}) {
    HostFixture host;
    ModuleProcess module;
    module.Start(host, false);
    ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
    auto start = SteadyClock::now();
    module.Signal(signal);
    int status = module.Ended(10);
    EXPECT_TRUE(EndedWell(status)) << signal << " " << status << module.errors();
    EXPECT_LT(Since(start), 3.0) << signal;
  }
}

// The host directory taken away under a running visit (its data directory
// with the player file), then a termination signal: the record cannot be
// saved, so the fatal error handler ends the program; it must not try the
// save again and again, and the stop cuts its pause short.
TEST(WmblsProcess, AStopWhenTheRecordCannotBeSavedStillEndsTheProgram) {
  HostFixture host;
  ModuleProcess module;
  module.Start(host, false);
  ASSERT_TRUE(module.CallerSees(kPrompt)) << module.errors();
  std::filesystem::remove_all(host.dataDir);
  auto start = SteadyClock::now();
  module.Signal(SIGTERM);
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_LT(Since(start), 2.0);
  EXPECT_NE(module.errors().find("Sysop: Fatal Error encountered!"), std::string::npos)
      << module.errors();
}

TEST(WmblsProcess, LocalVisitOnTheSysopsTerminal) {
  HostFixture host;
  host.WriteModem("Bob Jones", 0, 1);
  ModuleProcess module;
  module.Start(host, true);
  ASSERT_TRUE(module.SysopSees("\x1b[?1049h")) << module.sysop();
  ASSERT_TRUE(module.SysopSees("«PresS AnY KeY To ContinuE»")) << module.sysop();
  EXPECT_NE(module.sysop().find("Welcome to the shop"), std::string::npos);
  module.SysopTypes("x");
  ASSERT_TRUE(module.SysopSees("Your Command?")) << module.sysop();
  module.SysopTypes("*");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status << module.errors();
  EXPECT_NE(module.sysop().find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(module.caller(), "");  // a local visit sends nothing on the line
}

TEST(WmblsProcess, CtrlCOnTheSysopsTerminalIsAKeyNotAKill) {
  HostFixture host;
  host.WriteModem("Bob Jones", 0, 1);
  ModuleProcess module;
  module.Start(host, true);
  ASSERT_TRUE(module.SysopSees("PresS AnY KeY")) << module.sysop();
  module.SysopTypes("\x03");
  ASSERT_TRUE(module.SysopSees("Your Command?")) << module.sysop();
  module.SysopTypes("*");
  int status = module.Ended(10);
  EXPECT_TRUE(EndedWell(status)) << status;
  EXPECT_NE(module.sysop().find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
}  // namespace wmbls
