// The sysop's console on the terminal of standard input and output: the
// 80x25 cell buffer drawn in the terminal's alternate screen, the keyboard
// read raw and decoded into PC keys.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/restore_paths.h"
#include "platform/screen_render.h"
#include "platform/signals.h"

namespace wmbls {
namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kEscapePauseMs = 50;

// What puts the terminal back, kept where a signal handler, atexit and
// std::terminate can reach it without touching the console object.
struct RestoreState {
  volatile std::sig_atomic_t armed = 0;
  int inFd = -1;
  int outFd = -1;
  termios found{};
};
RestoreState restoreState;
volatile std::sig_atomic_t resized = 0;

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminalNow() {
  if (!restoreState.armed) return;
  restoreState.armed = 0;
  ssize_t ignored = write(restoreState.outFd, kLeave, sizeof kLeave - 1);
  (void)ignored;
  tcsetattr(restoreState.inFd, TCSANOW, &restoreState.found);
}

extern "C" void OnResize(int) { resized = 1; }

void InstallRestorePaths() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AddRestoreStep(RestoreTerminalNow);
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
}

class TerminalConsole : public Console {
 public:
  TerminalConsole(int inFd, int outFd, const termios& found)
      : in_(inFd), out_(outFd), found_(found) {}
  ~TerminalConsole() override { Restore(); }

  // Raw keyboard, alternate screen, blank.
  void Start() {
    termios raw = found_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CREAD;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    restoreState.inFd = in_;
    restoreState.outFd = out_;
    restoreState.found = found_;
    InstallRestorePaths();
    tcsetattr(in_, TCSANOW, &raw);
    restoreState.armed = 1;
    WriteOut(kEnter);
  }

  std::string ReadKey() override {
    if (!inputOpen_) return {};
    for (;;) {
      pollfd p{in_, POLLIN, 0};
      int ready = poll(&p, 1, decoder_.Pending() ? kEscapePauseMs : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) inputOpen_ = false;
        if (decoder_.Pending())
          if (std::optional<std::string> key = decoder_.Pause()) return *key;
        return {};
      }
      // One byte at a time: what is not read yet stays in the kernel, where
      // the waiter's poll sees it.
      unsigned char byte = 0;
      ssize_t n = read(in_, &byte, 1);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {  // the terminal is gone
        inputOpen_ = false;
        return {};
      }
      if (std::optional<std::string> key = decoder_.Feed(byte)) return *key;
    }
  }

  void Refresh() override {
    if (!outputOpen_ || restored_) return;
    std::string out;
    if (resized) {
      resized = 0;
      out = "\x1b[0m\x1b[2J";
      shownValid_ = false;
    }
    if (shownValid_ && Screen().Version() == shownVersion_) return;
    ScreenImage wanted = ScreenImage::Of(Screen());
    out += RenderScreen(shownValid_ ? &shown_ : nullptr, wanted);
    shown_ = wanted;
    shownValid_ = true;
    shownVersion_ = Screen().Version();
    if (!out.empty()) WriteOut(out);
  }

  int InputFd() const override { return inputOpen_ ? in_ : -1; }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    RestoreTerminalNow();
  }

 private:
  // One write() for the whole text; the rest only when the terminal took
  // part of it.
  void WriteOut(std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(out_, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN && !StopRequested()) {
        pollfd p{out_, POLLOUT, 0};
        poll(&p, 1, 100);
      } else {
        outputOpen_ = false;
        return;
      }
    }
  }

  int in_;
  int out_;
  termios found_;
  KeyDecoder decoder_;
  bool inputOpen_ = true;
  bool outputOpen_ = true;
  bool restored_ = false;
  ScreenImage shown_;
  bool shownValid_ = false;
  uint64_t shownVersion_ = 0;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) return nullptr;
  auto console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO, found);
  console->Start();
  return console;
}

}  // namespace wmbls
