// The serial kit over the caller's line, standing in for the FOSSIL driver
// and the UART: a terminal device, standard input and output, a descriptor
// handed to the process or a TCP connection. A terminal keeps the speed and
// character format it was handed with and is made raw and 8-bit clean, with
// flow control done by the kernel (IXON/IXOFF, CRTSCTS); whatever the line
// was, it is put back as found however the program ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "codec/line_codec.h"
#include "codec/line_setting.h"
#include "platform/line_open.h"
#include "platform/restore_paths.h"
#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/signals.h"

namespace wmbls {
namespace {

// How long one wait for a writable line lasts before the carrier is looked
// at again.
constexpr int kSendSliceMs = 100;

// The most the kit reads from the line at a time, as a serial port's
// receive buffer holds; it reads again only once the module has taken it.
constexpr size_t kReceiveBuffer = 4096;

// The most buffers a flush of the input reads and drops.
constexpr size_t kFlushReads = 4;

// What puts the line back, where a signal handler and atexit can reach it:
// the descriptors' file flags (the kit makes them non-blocking, and stdio is
// shared with whoever started the module) and a terminal's settings.
struct LineRestore {
  volatile std::sig_atomic_t armed = 0;
  int in = -1;
  int out = -1;
  int inFlags = 0;
  int outFlags = 0;
  bool terminal = false;
  termios found{};
};
LineRestore lineRestore;

// Async-signal-safe: fcntl() and tcsetattr() only.
void RestoreLineNow() {
  if (!lineRestore.armed) return;
  lineRestore.armed = 0;
  if (lineRestore.terminal) {
    termios back = lineRestore.found;
    back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // closing must not drop DTR
    tcsetattr(lineRestore.in, TCSANOW, &back);
  }
  fcntl(lineRestore.in, F_SETFL, lineRestore.inFlags);
  if (lineRestore.out != lineRestore.in) fcntl(lineRestore.out, F_SETFL, lineRestore.outFlags);
}

speed_t SpeedConstant(int32_t speed) {
  switch (speed) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B0;
  }
}

class TtySerialKit : public SerialKit {
 public:
  TtySerialKit(std::function<std::string(int)> locate, EnvLookup env)
      : locate_(std::move(locate)), env_(std::move(env)) {}
  ~TtySerialKit() override { ClosePort(); }

  PortFound OpenPort(const LineSettings& settings) override {
    ClosePort();
    problem_.clear();
    failure_.clear();
    PortFound found{settings.irq};
    int port = settings.port;
    if (port == 0) return found;
    bool fossil = settings.useFossil != 0;
    if (fossil) found.irq = 0;  // no driver answers unless the line opens
    std::string value = locate_ ? locate_(port) : std::string();
    if (value.empty()) {
      failure_ = "no serial device stands for port " + std::to_string(port);
      return found;
    }
    LineSetting setting = ParseLineSetting(LineVariableFor(port), value);
    LineCoding coding = ReadLineCoding(env_);
    if (!setting.problem.empty() || !coding.problem.empty()) {
      // A setting that names no line at all is the sysop's to mend.
      problem_ = !setting.problem.empty() ? setting.problem : coding.problem;
      return found;
    }
    LineEnds ends = OpenLineEnds(setting);
    if (ends.in < 0) {  // in UART mode a caller who receives nothing
      failure_ = ends.failure;
      return found;
    }
    termios was{};
    if (ends.terminal && tcgetattr(ends.in, &was) != 0) {
      failure_ = "cannot read the line settings of " + value + ": " + std::strerror(errno);
      if (ends.owned) close(ends.in);
      return found;
    }

    lineRestore.in = ends.in;
    lineRestore.out = ends.out;
    lineRestore.inFlags = fcntl(ends.in, F_GETFL);
    lineRestore.outFlags = fcntl(ends.out, F_GETFL);
    lineRestore.terminal = ends.terminal;
    lineRestore.found = was;
    AddRestoreStep(RestoreLineNow);
    lineRestore.armed = 1;
    fcntl(ends.in, F_SETFL, lineRestore.inFlags | O_NONBLOCK);
    if (ends.out != ends.in) fcntl(ends.out, F_SETFL, lineRestore.outFlags | O_NONBLOCK);
    if (ends.terminal)
      MakeRaw(ends.in, was, settings.dataBits, settings.parity, settings.stopBits, settings.speed,
              settings.flowControl, fossil);

    in_ = ends.in;
    out_ = ends.out;
    owned_ = ends.owned;
    terminal_ = ends.terminal;
    hungUp_ = false;
    int lines = 0;
    modemLines_ = ends.terminal && ioctl(in_, TIOCMGET, &lines) == 0;
    codec_ = LineCodec(coding.telnet, coding.utf8);
    WriteRaw(codec_.Opening());
    if (fossil) found.irq = kFossilSignature;
    return found;
  }

  std::string SettingProblem() const override { return problem_; }
  std::string OpenFailure() const override { return failure_; }

  void ClosePort() override {
    if (in_ < 0) return;
    RestoreLineNow();
    if (owned_) close(in_);
    in_ = out_ = -1;
    pendingOut_.clear();
    heldAnswers_.clear();
    firstByteSent_ = false;
    input_.clear();
    inputStart_ = 0;
    hungUp_ = false;
  }

  void SendString(std::string_view bytes) override { WriteRaw(codec_.Outgoing(bytes)); }

  // Codes each byte on its own (the coding is byte by byte), so that what
  // the line took can be counted in the module's bytes. A byte whose coding
  // the line took only in part is counted once the rest has gone, at the
  // start of the next call, which begins with that same byte.
  size_t SendAvailable(std::string_view bytes) override {
    if (out_ < 0 || hungUp_) return bytes.size();  // nobody to send to: dropped
    size_t taken = 0;
    if (firstByteSent_) {
      firstByteSent_ = false;
      taken = 1;
    } else if (!pendingOut_.empty()) {
      size_t n = WriteSome(pendingOut_);
      pendingOut_.erase(0, n);
      if (!pendingOut_.empty()) return hungUp_ ? bytes.size() : 0;
      taken = 1;
    }
    // Telnet answers waiting for the line go before the module's next byte.
    if (!SendHeldAnswers()) return hungUp_ ? bytes.size() : taken;
    if (taken >= bytes.size()) return bytes.size();
    std::string coded = codec_.Outgoing(bytes.substr(taken));
    size_t written = WriteSome(coded);
    if (hungUp_ || written == coded.size()) return bytes.size();
    // The line took part: count the bytes it took whole, and keep the rest
    // of one it took in part, to finish before anything else.
    for (size_t at = 0; taken < bytes.size(); ++taken) {
      size_t length = codec_.Outgoing(bytes.substr(taken, 1)).size();
      if (at + length > written) {
        if (at < written) pendingOut_ = coded.substr(written, at + length - written);
        break;
      }
      at += length;
    }
    return taken;
  }

  bool CharWaiting() override {
    if (in_ < 0) return false;
    if (inputStart_ < input_.size()) return true;
    Fill();
    return inputStart_ < input_.size();
  }

  uint8_t ReadChar() override {
    if (!CharWaiting()) return 0;
    uint8_t byte = static_cast<uint8_t>(input_[inputStart_++]);
    if (inputStart_ == input_.size()) {
      input_.clear();
      inputStart_ = 0;
    }
    return byte;
  }

  bool CarrierLost() override {
    if (in_ < 0) return false;
    if (hungUp_) return true;
    if (modemLines_) {
      int lines = 0;
      if (ioctl(in_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) == 0;
      if (errno == EIO) hungUp_ = true;  // the kernel hung the line up
      return hungUp_;
    }
    // No modem-status lines (a pseudo-terminal, a pipe, a socket): the
    // carrier is gone once the other side has hung up or closed.
    pollfd p[2] = {{in_, POLLIN | POLLRDHUP, 0}, {out_, 0, 0}};
    if (poll(p, out_ != in_ ? 2 : 1, 0) > 0 &&
        ((p[0].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) ||
         (out_ != in_ && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)))))
      hungUp_ = true;
    return hungUp_;
  }

  std::string ReadAvailable(size_t most) override {
    if (in_ < 0) return {};
    if (inputStart_ == input_.size()) Fill();
    size_t count = std::min(most, input_.size() - inputStart_);
    std::string bytes = input_.substr(inputStart_, count);
    inputStart_ += count;
    if (inputStart_ == input_.size()) {
      input_.clear();
      inputStart_ = 0;
    }
    return bytes;
  }

  // A terminal's waiting input goes at once; a socket's or a pipe's is read
  // and dropped, a few buffers at most (telnet commands in it are still
  // answered), so that a paste without end cannot hold the flush.
  void FlushInput() override {
    input_.clear();
    inputStart_ = 0;
    if (in_ < 0) return;
    if (terminal_) tcflush(in_, TCIFLUSH);
    for (size_t reads = 0; reads < kFlushReads && Fill(); ++reads) input_.clear();
  }

  // After a hang-up the descriptor would stay readable for ever; the
  // callers' carrier tests end the visit without it.
  int InputFd() const override { return in_ >= 0 && !hungUp_ ? in_ : -1; }
  int OutputFd() const override { return out_ >= 0 && !hungUp_ ? out_ : -1; }

 private:
  // What the line takes of `bytes` now, without waiting; a line found hung
  // up is marked so.
  size_t WriteSome(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size() && !hungUp_) {
      ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        hungUp_ = true;  // EIO and the like: the line was hung up
      }
    }
    return done;
  }

  // Bytes as the line carries them, the telnet answers among them. The rest
  // of a byte that SendAvailable left part sent goes first.
  void WriteRaw(std::string_view data) {
    if (out_ < 0 || hungUp_) return;
    std::string bytes = pendingOut_ + heldAnswers_ + std::string(data);
    if (!pendingOut_.empty()) firstByteSent_ = true;
    pendingOut_.clear();
    heldAnswers_.clear();
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Held by flow control or a full buffer: wait while the line lives.
        // Bytes for a dead line are dropped, so sending never hangs.
        if (CarrierLost() || StopRequested()) return;
        pollfd p{out_, POLLOUT, 0};
        if (poll(&p, 1, kSendSliceMs) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(p.revents & POLLOUT)) {
          hungUp_ = true;
          return;
        }
        continue;
      }
      // EIO and the like: the line was hung up.
      hungUp_ = true;
      return;
    }
  }

  static void ApplyLineFormat(termios& t, int dataBits, int parity, int stopBits, int32_t speed) {
    speed_t constant = SpeedConstant(speed);
    if (constant != B0) {
      cfsetispeed(&t, constant);
      cfsetospeed(&t, constant);
    }
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= dataBits == 7 ? CS7 : CS8;
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
  }

  // Raw mode on a terminal line, with the module's flow control.
  static void MakeRaw(int fd, const termios& found, int dataBits, int parity, int stopBits,
                      int32_t speed, int flowControl, bool fossil) {
    termios raw = found;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK | IMAXBEL);
#ifdef IUCLC
    raw.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &=
        ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | TOSTOP);
    raw.c_cflag |= CREAD;
    raw.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
    raw.c_cc[VMIN] = 1;  // so that a read of 0 bytes means the line hung up
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSTART] = 0x11;
    raw.c_cc[VSTOP] = 0x13;
    bool xonXoff, rtsCts;
    if (fossil) {  // FOSSIL flow settings 9, 2, 11 for 1, 2, 3; others none
      xonXoff = flowControl == 1 || flowControl == 3;
      rtsCts = flowControl == 2 || flowControl == 3;
    } else {  // 0 none, 1 XON/XOFF, 2 RTS/CTS, other both
      xonXoff = flowControl != 0 && flowControl != 2;
      rtsCts = flowControl != 0 && flowControl != 1;
    }
    if (xonXoff) raw.c_iflag |= IXON | IXOFF;
    if (rtsCts) raw.c_cflag |= CRTSCTS;
    if (speed != 0) ApplyLineFormat(raw, dataBits, parity, stopBits, speed);
    tcsetattr(fd, TCSANOW, &raw);
  }

  // Sends what the line takes now of the telnet answers held back; true
  // when none is left. Never waits: a caller whose side stopped reading
  // must not hold the visit in a read. Not while a byte of the module's is
  // only part sent, which an answer would cut in two.
  static constexpr size_t kMostHeldAnswers = 4096;
  bool SendHeldAnswers() {
    if (heldAnswers_.empty()) return true;
    if (!pendingOut_.empty() || out_ < 0 || hungUp_) return false;
    heldAnswers_.erase(0, WriteSome(heldAnswers_));
    return heldAnswers_.empty();
  }

  // Reads what has arrived, one buffer's worth at most: a read that held
  // telnet commands only is answered and leaves no data waiting, so that a
  // flood of commands cannot keep the module here; the line stays readable
  // and the next look reads on, after the timer and the signals have had
  // their turn. True when something was read.
  bool Fill() {
    char buffer[kReceiveBuffer];
    for (;;) {
      ssize_t n = read(in_, buffer, sizeof buffer);
      if (n > 0) {
        std::string replies;
        input_ += codec_.Incoming(std::string_view(buffer, static_cast<size_t>(n)), replies);
        // A client that asks on and on while it reads nothing is not
        // answered beyond a bound.
        if (heldAnswers_.size() < kMostHeldAnswers) heldAnswers_ += replies;
        SendHeldAnswers();
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hungUp_ = true;
      return false;
    }
  }

  std::function<std::string(int)> locate_;
  EnvLookup env_;
  int in_ = -1;
  int out_ = -1;
  bool owned_ = false;
  bool terminal_ = false;
  std::string problem_;
  std::string failure_;
  LineCodec codec_{false, false};
  bool modemLines_ = false;
  bool hungUp_ = false;
  std::string pendingOut_;      // the rest of a byte's coding the line took in part
  std::string heldAnswers_;     // telnet answers the line has not taken yet
  bool firstByteSent_ = false;  // that rest has gone since, by WriteRaw
  std::string input_;
  size_t inputStart_ = 0;
};

}  // namespace

std::unique_ptr<SerialKit> MakeTtySerialKit(std::function<std::string(int)> locate, EnvLookup env) {
  return std::make_unique<TtySerialKit>(std::move(locate), std::move(env));
}

std::unique_ptr<SerialKit> MakeSystemSerialKit() {
  return MakeTtySerialKit(
      [](int port) { return ChooseSerialDevice(port, SystemEnv, SystemTtyPorts); }, SystemEnv);
}

}  // namespace wmbls
