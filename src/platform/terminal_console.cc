// The sysop's console on the terminal of standard input and output: the
// 80x25 cell buffer drawn in the terminal's alternate screen, the keyboard
// read raw and decoded into PC keys.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "codec/key_decoder.h"
#include "codec/screen_render.h"
#include "platform/console.h"
#include "platform/raw_terminal.h"
#include "platform/write_all.h"

namespace wmbls {
namespace {

constexpr int kEscapePauseMs = 50;

class TerminalConsole : public Console {
 public:
  TerminalConsole(int inFd, int outFd) : in_(inFd), out_(outFd) {}
  ~TerminalConsole() override { Restore(); }

  // Raw keyboard, alternate screen, blank.
  bool Start() const { return EnterRawTerminal(in_, out_); }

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
    if (TakeTerminalResize()) {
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
    LeaveRawTerminal();
  }

 private:
  void WriteOut(std::string_view text) {
    if (!WriteAll(out_, text)) outputOpen_ = false;
  }

  int in_;
  int out_;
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
  auto console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
  if (!console->Start()) return nullptr;
  return console;
}

}  // namespace wmbls
