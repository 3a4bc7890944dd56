/*
 * Switches a terminal to raw input and the alternate screen, and keeps what is needed to undo that
 * in static state a signal handler can reach. EnterRawTerminal fills the state and arms it;
 * LeaveRawTerminal, called directly or as a restore step, disarms it and puts the settings back. A
 * resize only sets a flag, which TakeTerminalResize collects later.
 */
#include "platform/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/restore_paths.h"
#include "platform/write_all.h"

namespace wmbls {
namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What puts the terminal back, kept where a signal handler, atexit and
// std::terminate can reach it.
struct RestoreState {
  volatile std::sig_atomic_t armed = 0;
  int inFd = -1;
  int outFd = -1;
  termios found{};
};
RestoreState restoreState;
volatile std::sig_atomic_t resized = 0;

extern "C" void OnResize(int) { resized = 1; }

void InstallRestorePaths() {
  // The step and the handler are added once per process, however often the terminal is entered;
  // restore steps are limited in number.
  static bool installed = false;
  if (installed) return;
  installed = true;
  AddRestoreStep(LeaveRawTerminal);
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  // With SA_RESTART a resize does not make a blocked read fail with EINTR.
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
}

}  // namespace

bool EnterRawTerminal(int inFd, int outFd) {
  termios found{};
  if (!isatty(inFd) || tcgetattr(inFd, &found) != 0) return false;
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CREAD;
  // A read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  restoreState.inFd = inFd;
  restoreState.outFd = outFd;
  restoreState.found = found;
  InstallRestorePaths();
  tcsetattr(inFd, TCSANOW, &raw);
  // Armed only after the descriptors and settings are stored, since LeaveRawTerminal uses them as
  // soon as it sees the flag.
  restoreState.armed = 1;
  WriteAll(outFd, kEnter);
  return true;
}

// Async-signal-safe: write() and tcsetattr() only.
void LeaveRawTerminal() {
  if (!restoreState.armed) return;
  // Cleared first, so a later restore step finds nothing to do and the screen is not left twice.
  restoreState.armed = 0;
  ssize_t ignored = write(restoreState.outFd, kLeave, sizeof kLeave - 1);
  (void)ignored;
  tcsetattr(restoreState.inFd, TCSANOW, &restoreState.found);
}

bool TakeTerminalResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool ReadWaiting(int fd, std::string& into) {
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // On a non-blocking descriptor EAGAIN means nothing is waiting, which is not a close; end of
    // file and other errors give false.
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace wmbls
