// The serial kit over a POSIX terminal device, standing in for the FOSSIL
// driver and the UART. The line keeps the speed and character format it was
// handed with; input and output are raw and 8-bit clean; flow control is
// done by the kernel (IXON/IXOFF, CRTSCTS).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/signals.h"

namespace wmbls {
namespace {

// How long one wait for a writable line lasts before the carrier is looked
// at again.
constexpr int kSendSliceMs = 100;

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
  explicit TtySerialKit(std::function<std::string(int)> locate) : locate_(std::move(locate)) {}
  ~TtySerialKit() override { ClosePort(); }

  void OpenPort(int port, int& irq, int dataBits, int parity, int stopBits, int32_t speed,
                int flowControl, int useFossil) override {
    ClosePort();
    watch_ = 0;
    if (port == 0) return;
    bool fossil = useFossil != 0;
    std::string path = locate_ ? locate_(port) : std::string();
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios found{};
    if (fd >= 0 && (!isatty(fd) || tcgetattr(fd, &found) != 0)) {
      close(fd);
      fd = -1;
    }
    if (fd < 0) {
      // No driver answers; in UART mode a wrong address just shows as a
      // caller who receives nothing.
      if (fossil) irq = 0;
      return;
    }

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

    fd_ = fd;
    found_ = found;
    hungUp_ = false;
    int lines = 0;
    modemLines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
    if (fossil) irq = kFossilSignature;
  }

  void ClosePort() override {
    if (fd_ < 0) return;
    termios back = found_;
    back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // closing must not drop DTR
    tcsetattr(fd_, TCSANOW, &back);
    close(fd_);
    fd_ = -1;
    input_.clear();
    inputStart_ = 0;
    hungUp_ = false;
  }

  void SendString(std::string_view bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      done += SendAvailable(bytes.substr(done));
      // Held by flow control or a full buffer: wait while the line lives.
      // Bytes for a dead line are dropped, so sending never hangs.
      if (done == bytes.size() || fd_ < 0 || hungUp_ || CarrierLost() || StopRequested()) return;
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kSendSliceMs) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
          !(p.revents & POLLOUT)) {
        hungUp_ = true;
        return;
      }
    }
  }

  size_t SendAvailable(std::string_view bytes) override {
    if (fd_ < 0 || hungUp_) return bytes.size();  // nobody to send to: dropped
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return done;
      // EIO and the like: the line was hung up.
      hungUp_ = true;
      return bytes.size();
    }
    return done;
  }

  bool CharWaiting() override {
    if (fd_ < 0) return false;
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
    if (fd_ < 0) return false;
    if (hungUp_) return true;
    if (modemLines_) {
      int lines = 0;
      if (ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) == 0;
      if (errno == EIO) hungUp_ = true;  // the kernel hung the line up
      return hungUp_;
    }
    // No modem-status lines (a pseudo-terminal): the carrier is gone once
    // the other side has hung up.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) hungUp_ = true;
    return hungUp_;
  }

  void FlushInput() override {
    input_.clear();
    inputStart_ = 0;
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
  }

  void SetCarrierWatch(int mode) override { watch_ = mode; }

  // After a hang-up the descriptor would stay readable for ever; the
  // callers' carrier tests end the visit without it.
  int InputFd() const override { return fd_ >= 0 && !hungUp_ ? fd_ : -1; }
  int OutputFd() const override { return fd_ >= 0 && !hungUp_ ? fd_ : -1; }

 private:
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

  void Fill() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        input_.append(buffer, static_cast<size_t>(n));
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hungUp_ = true;
      return;
    }
  }

  std::function<std::string(int)> locate_;
  int fd_ = -1;
  termios found_{};
  bool modemLines_ = false;
  bool hungUp_ = false;
  int watch_ = 0;
  std::string input_;
  size_t inputStart_ = 0;
};

}  // namespace

std::unique_ptr<SerialKit> MakeTtySerialKit(std::function<std::string(int)> locate) {
  return std::make_unique<TtySerialKit>(std::move(locate));
}

std::unique_ptr<SerialKit> MakeSystemSerialKit() {
  return MakeTtySerialKit(
      [](int port) { return ChooseSerialDevice(port, SystemEnv, SystemTtyPorts); });
}

}  // namespace wmbls
