// The terminal console in a child process whose standard input and output
// are a pseudo-terminal; the test plays the sysop's terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/console.h"

namespace wmbls {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Owns the child process, the master and slave ends of its terminal, and the read end of the
// report pipe. The child's output is collected only while the parent calls Pump, directly or
// through WaitFor and Wait.
class PtyChild {
 public:
  // Runs `body` in a child on a new pseudo-terminal; its exit code is the
  // child's exit status. `report` is a pipe the child may write to.
  explicit PtyChild(const std::function<int(int report)>& body) {
    int fds[2];
    // Made before the fork so that both processes inherit it; each then closes the end it does not
    // use.
    if (pipe(fds) != 0) std::abort();
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    // The slave becomes the child's standard input, output and error, so MakeTerminalConsole finds
    // a terminal there. At 30 by 100 it is larger than the 80x25 cell buffer.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      close(fds[0]);
      // _exit skips the atexit handlers and static destructors the child inherited from the test
      // program. A body that wants atexit to run must call std::exit itself.
      _exit(body(fds[1]));
    }
    close(fds[1]);
    report_ = fds[0];
    // Lets Report return what is there even if the child still holds the pipe open.
    fcntl(report_, F_SETFL, O_NONBLOCK);
    // Hold the slave open too, to look at its settings after the child.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyChild() {
    // Wait sets pid_ to -1 once the child is reaped, so a process number that may have been reused
    // is never signalled. Otherwise, as after a failed ASSERT, the child is killed here.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
    if (slave_ >= 0) close(slave_);
  }

  // Reads the terminal's output until it contains `text` (from `from` on).
  bool WaitFor(const std::string& text, size_t from = 0, double seconds = 5) {
    auto start = SteadyClock::now();
    // Searches before reading, so text gathered by an earlier call counts at once. Each turn waits
    // at most 50 ms, which keeps the time limit close to `seconds`.
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::duration<double>(SteadyClock::now() - start).count() > seconds) return false;
      Pump(50);
    }
    return true;
  }
  void Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buffer[8192];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits for the child; returns its wait status.
  int Wait() {
    int status = 0;
    // 500 turns of up to 10 ms, about five seconds. Pumping between the checks keeps a child with
    // much to write from blocking on a full terminal. On a timeout the result is -1 and pid_ is
    // kept for the destructor to kill.
    for (int i = 0; i < 500; ++i) {
      Pump(10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // The child's last output can still be waiting in the terminal after its exit; the leave
        // sequence is among it.
        for (int j = 0; j < 5; ++j) Pump(10);
        return status;
      }
    }
    return -1;
  }
  std::string Report() const {
    std::string text;
    char buffer[1024];
    ssize_t n;
    while ((n = read(report_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }
  termios SlaveSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;
  std::string output_;
};

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[?1049l";

void Say(int fd, const std::string& text) {
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
}

// Reads `count` keys, each as hex bytes and a blank, into the report.
void ReportKeys(Console& console, int count, int report) {
  // Only a real key counts. With none ready, poll sleeps until input comes; after five seconds
  // without any, the function gives up and the report is short, so the test fails instead of
  // hanging.
  for (int got = 0; got < count;) {
    std::string key = console.ReadKey();
    if (key.empty()) {
      pollfd p{console.InputFd(), POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      continue;
    }
    char hex[8];
    for (unsigned char b : key) {
      // Two digits a byte, so a two-byte key such as 00 48 shows as "0048".
      snprintf(hex, sizeof hex, "%02x", b);
      Say(report, hex);
    }
    Say(report, " ");
    ++got;
  }
}

// Only standard input is replaced, which is enough: the console needs both input and output to be
// terminals.
TEST(TerminalConsole, NoConsoleWithoutATerminal) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    _exit(MakeTerminalConsole() == nullptr ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminalConsole, DrawsReadsKeysAndRestores) {
  PtyChild child([](int report) {
    termios found{};
    tcgetattr(0, &found);
    std::unique_ptr<Console> console = MakeTerminalConsole();
    if (!console) return 2;
    termios raw{};
    tcgetattr(0, &raw);
    // With these flags off, typed bytes are not echoed, not held back until Enter, and do not
    // raise signals; without ICRNL, Enter stays 0d.
    if (raw.c_lflag & (ECHO | ICANON | ISIG)) return 3;
    if (raw.c_iflag & (IXON | ICRNL)) return 4;
    if (console->InputFd() != 0) return 5;
    ScreenBuffer& screen = console->Screen();
    // The text holds control bytes on purpose: they must be drawn as glyphs, not sent to the
    // terminal as they are.
    screen.WriteAt(1, 1, "Hi\x01\x1b[2J", 14, 1);
    screen.WriteAt(25, 1, "status", 15, 4);
    screen.SetCursor(2, 5);
    console->Refresh();
    ReportKeys(*console, 7, report);
    screen.WriteAt(3, 1, "done", 10, 0);
    console->Refresh();
    console->Refresh();  // nothing changed: nothing sent
    console->Restore();
    console->Restore();
    termios after{};
    tcgetattr(0, &after);
    if (after.c_lflag != found.c_lflag || after.c_iflag != found.c_iflag) return 6;
    return 0;
  });
  ASSERT_TRUE(child.WaitFor(kEnterScreen));
  // The cursor move comes from the first Refresh, after raw mode is set, so the keys typed below
  // do not meet the terminal's line editing.
  ASSERT_TRUE(child.WaitFor("\x1b[2;5H"));
  const std::string& out = child.output();
  // Colours 14 on 1 come out as 93 and 44; byte 01 is shown as ☺ and 1b as ←.
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;93;44mHi☺←[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;97;41mstatus"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J", out.find("Hi")), std::string::npos);  // shown, not obeyed

  // Six keys in one write. ESC [ A must come back as the single key 00 48, ESC O P as 00 3b, and
  // 7f as 08.
  child.Type("a\x14\r\x1b[A\x7f\x1bOP");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  child.Type("\x1b");  // a lone Escape, known by the pause after it
  // The output grows only when pumped, so nothing is missed between typing and taking this mark.
  // "done" is drawn after the seventh key, the Escape.
  size_t before = child.output().size();
  ASSERT_TRUE(child.WaitFor("done", before));
  int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(child.Report(), "61 14 0d 0048 08 003b 1b ");
  size_t done = child.output().find("done");
  EXPECT_NE(child.output().find(kLeaveScreen, done), std::string::npos);
  // The leave sequence comes once, and nothing follows it.
  std::string tail = child.output().substr(done);
  EXPECT_EQ(tail.find(kLeaveScreen), tail.rfind(kLeaveScreen));
  // The leave sequence is eight bytes long, so this compares the very end of the output.
  EXPECT_EQ(tail.substr(tail.size() - 8), kLeaveScreen);
}

TEST(TerminalConsole, ExitWithoutRestoreStillRestores) {
  PtyChild child([](int) {
    std::unique_ptr<Console> console = MakeTerminalConsole();
    if (!console) return 2;
    console->Refresh();
    (void)console.release();  // never destroyed: only atexit is left
    std::exit(0);
  });
  ASSERT_TRUE(child.WaitFor(kEnterScreen));
  int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(child.output().find(kLeaveScreen), std::string::npos);
  // The parent's own slave descriptor lets the settings be read after the child has gone.
  termios after = child.SlaveSettings();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST(TerminalConsole, FatalSignalStillRestores) {
  PtyChild child([](int) {
    std::unique_ptr<Console> console = MakeTerminalConsole();
    if (!console) return 2;
    console->Refresh();
    raise(SIGQUIT);
    return 3;
  });
  ASSERT_TRUE(child.WaitFor(kEnterScreen));
  int status = child.Wait();
  // The status must still name SIGQUIT: the terminal is restored, yet the signal ends the process,
  // and the return above is not reached.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
  EXPECT_NE(child.output().find(kLeaveScreen), std::string::npos);
  termios after = child.SlaveSettings();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST(TerminalConsole, UncaughtExceptionStillRestores) {
  PtyChild child([](int) {
    std::unique_ptr<Console> console = MakeTerminalConsole();
    if (!console) return 2;
    console->Refresh();
    (void)console.release();
    // Called directly, this takes the path an uncaught exception ends in: the terminate handler,
    // then abort, hence SIGABRT below.
    std::terminate();
  });
  ASSERT_TRUE(child.WaitFor(kEnterScreen));
  int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  EXPECT_NE(child.output().find(kLeaveScreen), std::string::npos);
  EXPECT_NE(child.SlaveSettings().c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace wmbls
