// The serial kit over a real pseudo-terminal pair: the test holds the
// master side (the caller's end of the line), the kit opens the slave.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/serial_device.h"
#include "platform/signals.h"
#include "testing/platform/pty_pair.h"

namespace wmbls {
namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a test cannot stretch or
// shrink the measured wait.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The locator ignores the port number, so whatever port but 0 a test opens leads to this path. The
// lambda keeps its own copy of the string, since the kit calls it at OpenPort, after the argument
// may be gone.
std::unique_ptr<SerialKit> KitOn(const std::string& path) {
  return MakeTtySerialKit([path](int) { return path; });
}

// Opens with the module's arguments: speed 0, the given flow and FOSSIL mode.
int Open(SerialKit& kit, int flow = 0, int useFossil = 1, int port = 1, int irq = 0) {
  return kit
      .OpenPort(LineSettings{.port = port,
                             .irq = irq,
                             .dataBits = 8,
                             .parity = 0,
                             .stopBits = 1,
                             .speed = 0,
                             .flowControl = flow,
                             .useFossil = useFossil})
      .irq;
}

// Reads everything the kit has within `seconds`.
std::string ReadKit(SerialKit& kit, size_t count, double seconds = 2.0) {
  std::string got;
  auto start = Clock::now();
  // Ends at `count` bytes or when the time is up, and then returns what came, perhaps nothing.
  // Some tests rely on that and use a short call as a pause.
  while (got.size() < count && SecondsSince(start) < seconds) {
    if (kit.CharWaiting()) {
      got += static_cast<char>(kit.ReadChar());
      continue;
    }
    // The 20 ms limit lets the loop test the time again on a quiet line. After a hang-up InputFd()
    // is -1, which poll() ignores, so this turns into a plain short sleep.
    pollfd p{kit.InputFd(), POLLIN, 0};
    poll(&p, 1, 20);
  }
  return got;
}

// Covers NUL, the control characters a terminal would act on, and 0xFF. The counter is an int
// because an 8-bit one would wrap before it reached 256.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(SystemSerial, FossilAnswersOnATerminal) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  EXPECT_EQ(Open(*kit), kFossilSignature);
  EXPECT_FALSE(kit->CarrierLost());
  EXPECT_GE(kit->InputFd(), 0);
  kit->ClosePort();
}

TEST(SystemSerial, FossilAnswersZeroOnAMissingDevice) {
  auto kit = KitOn("/nonexistent/wmbls-test-tty");
  // The irq goes in as 4, so a 0 coming back shows that the kit cleared it before it tried the
  // device.
  EXPECT_EQ(Open(*kit, 0, 1, 1, 4), 0);
  kit->SendString("hello");
  EXPECT_FALSE(kit->CharWaiting());
  EXPECT_FALSE(kit->CarrierLost());
  EXPECT_EQ(kit->InputFd(), -1);
}

TEST(SystemSerial, FossilAnswersZeroOnARegularFile) {
  char path[] = "/tmp/wmbls-serial-XXXXXX";
  // mkstemp() leaves an empty file that exists and can be opened, so a refusal must come from its
  // not being a line. The EOF on the first read below then shows that nothing was written to it.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  auto kit = KitOn(path);
  EXPECT_EQ(Open(*kit), 0);
  kit->SendString("must not land in the file");
  kit->ClosePort();
  FILE* file = fopen(path, "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fgetc(file), EOF);
  fclose(file);
  unlink(path);
}

// A port on 127.0.0.1 that nobody listens on: bound for a free number,
// then closed.
int ClosedTcpPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(fd);
  return ntohs(address.sin_port);
}

// A descriptor number that is not open.
int ClosedDescriptor() {
  int fd = dup(STDERR_FILENO);
  close(fd);
  return fd;
}

// A line that does not open: what the kit says about it names the device
// or address and the system's reason; the driver does not answer.
struct UnopenedLine {
  const char* name;
  std::function<std::string(const std::string& scratch)> value;  // the line setting
  std::function<std::string(const std::string& value)> failure;  // what the kit says
};
void PrintTo(const UnopenedLine& c, std::ostream* out) { *out << c.name; }

class LineThatDoesNotOpen : public ::testing::TestWithParam<UnopenedLine> {};

TEST_P(LineThatDoesNotOpen, IsNamedWithTheSystemsReason) {
  char scratch[] = "/tmp/wmbls-serial-XXXXXX";
  int fd = mkstemp(scratch);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string value = GetParam().value(scratch);
  auto kit = MakeTtySerialKit([value](int) { return value; });
  EXPECT_EQ(Open(*kit), 0);
  EXPECT_EQ(kit->OpenFailure(), GetParam().failure(value));
  EXPECT_EQ(kit->SettingProblem(), "");
  EXPECT_EQ(kit->InputFd(), -1);
  unlink(scratch);
  // A port that opens afterwards leaves nothing of it.
  PtyPair pty;
  auto good = KitOn(pty.slavePath());
  EXPECT_EQ(Open(*good), kFossilSignature);
  EXPECT_EQ(good->OpenFailure(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineThatDoesNotOpen,
    ::testing::Values(
        UnopenedLine{"MissingDevice", [](const std::string&) { return "/nonexistent/wmbls-tty"; },
                     [](const std::string& v) {
                       return "cannot open " + v + ": No such file or directory";
                     }},
        UnopenedLine{
            "RegularFile", [](const std::string& scratch) { return scratch; },
            [](const std::string& v) { return v + " is not a serial device or terminal"; }},
        UnopenedLine{
            "RefusedTcp",
            [](const std::string&) { return "tcp:127.0.0.1:" + std::to_string(ClosedTcpPort()); },
            [](const std::string& v) { return "cannot connect to " + v + ": Connection refused"; }},
        UnopenedLine{"ClosedDescriptor",
                     [](const std::string&) { return "fd:" + std::to_string(ClosedDescriptor()); },
                     [](const std::string& v) {
                       return v + " is not an open descriptor: Bad file descriptor";
                     }},
        UnopenedLine{
            "NoDeviceForThePort", [](const std::string&) { return std::string(); },
            [](const std::string&) { return std::string("no serial device stands for port 1"); }}),
    [](const ::testing::TestParamInfo<UnopenedLine>& one) { return std::string(one.param.name); });

TEST(SystemSerial, AnyFossilValueOtherThanZeroIsFossilMode) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  EXPECT_EQ(Open(*kit, 0, 2), kFossilSignature);
}

TEST(SystemSerial, UartModeReportsNothing) {
  // An empty path ends OpenPort before a line is opened. In UART mode the irq is not touched on
  // that way out, so the 4 comes back as it went in.
  auto missing = KitOn("");
  EXPECT_EQ(Open(*missing, 0, 0, 1, 4), 4);
  EXPECT_FALSE(missing->CarrierLost());
  EXPECT_FALSE(missing->CharWaiting());

  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  // The line does open here, as the text sent below proves, yet the irq is still 4: only FOSSIL
  // mode writes the signature.
  EXPECT_EQ(Open(*kit, 0, 0, 1016, 4), 4);
  kit->SendString("ok");
  EXPECT_EQ(pty.Received(2), "ok");
}

TEST(SystemSerial, PortZeroOpensNothing) {
  bool asked = false;
  auto kit = MakeTtySerialKit([&asked](int) {
    asked = true;
    return std::string("/dev/null");
  });
  // OpenPort returns for port 0 before it calls the locator or touches the irq, so the 0 returned
  // is the one passed in.
  EXPECT_EQ(Open(*kit, 0, 1, 0, 0), 0);
  EXPECT_FALSE(asked);
  kit->SendString("x");
  EXPECT_FALSE(kit->CharWaiting());
  EXPECT_FALSE(kit->CarrierLost());
  EXPECT_EQ(kit->InputFd(), -1);
}

TEST(SystemSerial, SystemKitFollowsTheComVariable) {
  PtyPair pty;
  // The kit looks the device up when the port is opened, so the variable has to stay set until
  // then. It is removed at the end because the environment is shared by the tests of this process.
  setenv("WMBLS_COM3", pty.slavePath().c_str(), 1);
  auto kit = MakeSystemSerialKit();
  EXPECT_EQ(Open(*kit, 0, 1, 3), kFossilSignature);
  kit->SendString("via COM3");
  EXPECT_EQ(pty.Received(8), "via COM3");
  kit->ClosePort();
  unsetenv("WMBLS_COM3");
}

TEST(SystemSerial, EveryByteIsSentUnchanged) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  // The mixed line ends would show any newline translation: with OPOST left on, the terminal could
  // turn "\n" into "\r\n" and the text would grow beyond its 516 bytes.
  std::string text = AllBytes() + "\r\n\n\r" + AllBytes();
  kit->SendString(text);
  EXPECT_EQ(pty.Received(text.size()), text);
}

TEST(SystemSerial, EveryByteTypedArrivesUnchanged) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  // Among these 258 bytes are 0x03, 0x04, 0x11 and 0x13, which a terminal with ISIG, ICANON or
  // IXON set would swallow or act on. Flow 0 and raw mode let them through.
  std::string typed = AllBytes() + "\r\n";
  pty.Type(typed);
  EXPECT_EQ(ReadKit(*kit, typed.size()), typed);
  EXPECT_FALSE(kit->CharWaiting());
}

TEST(SystemSerial, ALongTextGoesThroughAFullBuffer) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  std::string text;
  // The repeating alphabet makes a lost or doubled stretch visible unless its length is a multiple
  // of 26, and the length check catches that case too.
  for (int i = 0; i < 300000; ++i) text += static_cast<char>('A' + i % 26);
  std::string got;
  // SendString waits while the buffer is full, so the reading must go on in another thread or
  // neither side would move. `got` is looked at only after the join.
  std::thread reader([&] { got = pty.Received(text.size(), 10.0); });
  kit->SendString(text);
  reader.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

TEST(SystemSerial, CharWaitingReadCharAndFlush) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  EXPECT_FALSE(kit->CharWaiting());
  pty.Type("ab");
  EXPECT_EQ(ReadKit(*kit, 1), "a");
  EXPECT_TRUE(kit->CharWaiting());
  kit->FlushInput();  // drops the buffered "b"
  EXPECT_FALSE(kit->CharWaiting());

  pty.Type("xyz");
  pollfd p{kit->InputFd(), POLLIN, 0};
  // Typed bytes take a moment to cross the pair. Without this wait the flush could run first and
  // "xyz" would turn up afterwards.
  ASSERT_EQ(poll(&p, 1, 2000), 1);  // in the kernel, not read yet
  kit->FlushInput();
  EXPECT_FALSE(kit->CharWaiting());
  pty.Type("q");
  EXPECT_EQ(ReadKit(*kit, 1), "q");
}

// A socket line: a flush drops what the socket has waiting too, but reads
// a few buffers at most, so that a caller who sends on and on cannot hold
// it; what is waiting is read a bounded amount at a time.
TEST(SystemSerial, AFlushOfASocketLineIsBounded) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string setting = "fd:" + std::to_string(pair[1]);
  std::unique_ptr<SerialKit> kit = MakeTtySerialKit([&setting](int) { return setting; });
  Open(*kit);
  ASSERT_GE(kit->InputFd(), 0);
  ASSERT_EQ(write(pair[0], "abc", 3), 3);
  pollfd p{kit->InputFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  kit->FlushInput();
  EXPECT_FALSE(kit->CharWaiting());

  // As much as the socket takes: a flush leaves some of it.
  fcntl(pair[0], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'z');
  size_t sent = 0;
  for (ssize_t n = 1; n > 0; sent += n > 0 ? static_cast<size_t>(n) : 0)
    n = write(pair[0], block.data(), block.size());
  ASSERT_GT(sent, 8u * 4096);
  kit->FlushInput();
  EXPECT_TRUE(kit->CharWaiting());
  size_t read = 0;
  for (std::string got = kit->ReadAvailable(1000); !got.empty(); got = kit->ReadAvailable(1000)) {
    EXPECT_LE(got.size(), 1000u);
    EXPECT_EQ(got, std::string(got.size(), 'z'));
    read += got.size();
  }
  EXPECT_GT(read, 0u);
  EXPECT_LT(read, sent);
  kit->ClosePort();
  close(pair[0]);
  close(pair[1]);
}

TEST(SystemSerial, CarrierIsLostWhenTheOtherSideHangsUp) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  EXPECT_FALSE(kit->CarrierLost());
  pty.CloseMaster();
  EXPECT_TRUE(kit->CarrierLost());
  EXPECT_EQ(kit->InputFd(), -1);  // no endless wake-ups after the hang-up
  kit->ClosePort();
  EXPECT_FALSE(kit->CarrierLost());  // no port open any more
}

TEST(SystemSerial, SendingAfterTheHangUpDoesNotBlock) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit);
  pty.CloseMaster();
  std::string text(1 << 20, 'x');
  auto start = Clock::now();
  kit->SendString(text);
  kit->SendString(text);
  EXPECT_LT(SecondsSince(start), 1.0);
  EXPECT_TRUE(kit->CarrierLost());
}

TEST(SystemSerial, XoffHoldsSendingUntilXon) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit, 1);
  // With flow 1 the kernel consumes this stop character itself, so the ReadKit below gets nothing
  // and simply lasts its 0.2 seconds.
  pty.Type("\x13");
  ReadKit(*kit, 1, 0.2);  // give the line discipline its moment
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pty.Type("\x11");
  });
  auto start = Clock::now();
  kit->SendString("held text");
  double took = SecondsSince(start);
  resume.join();
  // The start character comes 300 ms after the thread begins, while the clock starts slightly
  // later; the limit of 0.2 leaves room for that.
  EXPECT_GE(took, 0.2);
  EXPECT_EQ(pty.Received(9), "held text");
}

TEST(SystemSerial, XoffHoldEndsWhenTheLineDrops) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit, 3);
  pty.Type("\x13");
  ReadKit(*kit, 1, 0.2);
  std::thread hangUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.CloseMaster();
  });
  auto start = Clock::now();
  kit->SendString("never sent");
  double took = SecondsSince(start);
  hangUp.join();
  EXPECT_LT(took, 1.5);
  EXPECT_TRUE(kit->CarrierLost());
}

TEST(SystemSerial, XonXoffAreTakenOutOfTheInputWithSoftwareFlow) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit, 1);
  // The literal is split because "b" and "c" are hex digits: "\x13b" would be read as one escape.
  // Five bytes are typed and three arrive.
  pty.Type(
      "a\x13"
      "b\x11"
      "c");
  EXPECT_EQ(ReadKit(*kit, 3), "abc");
}

TEST(SystemSerial, XonXoffPassWithoutSoftwareFlow) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit, 2);
  pty.Type(
      "a\x13"
      "b\x11"
      "c");
  EXPECT_EQ(ReadKit(*kit, 5),
            "a\x13"
            "b\x11"
            "c");
}

// The settings a second opener (the BBS) sees on the line.
termios LineSettings(const std::string& path) {
  // Terminal settings belong to the device and not to a descriptor, so a second open sees what the
  // kit set. O_NOCTTY keeps the line from becoming the test's controlling terminal.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  tcgetattr(fd, &t);
  close(fd);
  return t;
}

TEST(SystemSerial, OpenMakesTheLineRawAndKeepsSpeedAndFormat) {
  PtyPair pty;
  int bbs = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  ASSERT_EQ(tcgetattr(bbs, &before), 0);
  before.c_cflag = (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
  cfsetospeed(&before, B2400);
  cfsetispeed(&before, B2400);
  ASSERT_EQ(tcsetattr(bbs, TCSANOW, &before), 0);
  // tcsetattr() succeeds if it could make any of the changes, so the settings are read back: the
  // comparison must be with what the driver really kept.
  tcgetattr(bbs, &before);

  auto kit = KitOn(pty.slavePath());
  Open(*kit, 0);
  termios during = LineSettings(pty.slavePath());
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag & (CSIZE | PARENB), before.c_cflag & (CSIZE | PARENB));
  EXPECT_EQ(cfgetospeed(&during), cfgetospeed(&before));
  EXPECT_EQ(during.c_cflag & HUPCL, 0u);
  kit->ClosePort();
  close(bbs);
}

TEST(SystemSerial, FlowControlSettings) {
  PtyPair pty;
  int bbs = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  struct Case {
    int flow, useFossil;
    bool xonXoff, rtsCts;
  };
  // Flow 5 tells the two modes apart: FOSSIL mode knows only 1 to 3 and sets neither kind, while
  // UART mode takes any value other than 0, 1 and 2 as both.
  for (Case c : {Case{0, 1, false, false}, Case{1, 1, true, false}, Case{2, 1, false, true},
                 Case{3, 1, true, true}, Case{5, 1, false, false}, Case{5, 0, true, true}}) {
    auto kit = KitOn(pty.slavePath());
    Open(*kit, c.flow, c.useFossil);
    termios t = LineSettings(pty.slavePath());
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonXoff) << c.flow << " " << c.useFossil;
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonXoff) << c.flow << " " << c.useFossil;
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts) << c.flow << " " << c.useFossil;
    kit->ClosePort();
  }
  close(bbs);
}

TEST(SystemSerial, ClosePortPutsTheSettingsBackWithoutHangingUp) {
  PtyPair pty;
  int bbs = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  ASSERT_EQ(tcgetattr(bbs, &before), 0);
  // HUPCL is set beforehand so that its absence after ClosePort can be seen; it is the one flag
  // that is not put back as found.
  before.c_cflag |= HUPCL;
  tcsetattr(bbs, TCSANOW, &before);
  tcgetattr(bbs, &before);

  auto kit = KitOn(pty.slavePath());
  Open(*kit, 3);
  kit->ClosePort();
  termios after{};
  ASSERT_EQ(tcgetattr(bbs, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag & ~static_cast<tcflag_t>(HUPCL));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << i;

  // The line is still up: the BBS goes on talking to the caller.
  ASSERT_EQ(write(bbs, "after", 5), 5);
  EXPECT_EQ(pty.Received(5), "after");
  close(bbs);
}

TEST(SystemSerial, StopRequestEndsAHold) {
  PtyPair pty;
  auto kit = KitOn(pty.slavePath());
  Open(*kit, 1);
  pty.Type("\x13");
  ReadKit(*kit, 1, 0.2);
  // raise() signals the calling thread, so the sender's poll() is not interrupted. The sender
  // notices the request when its current wait of up to 100 ms is over.
  std::thread stop([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    InstallStopSignals();
    raise(SIGTERM);
  });
  auto start = Clock::now();
  kit->SendString("held");
  double took = SecondsSince(start);
  stop.join();
  EXPECT_LT(took, 1.5);
  EXPECT_TRUE(StopRequested());
  // The stop flag and the handlers belong to the whole process; left in place, they would cut
  // short the holds of later tests.
  ClearStopRequest();
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) std::signal(signal, SIG_DFL);
}

// A caller who never reads: the line takes what its buffer holds and then
// nothing, at once, and its descriptor says when it takes bytes again.
TEST(SystemSerial, ALineThatIsNotReadTakesWhatItCanWithoutWaiting) {
  PtyPair pty;
  std::unique_ptr<SerialKit> kit = KitOn(pty.slavePath());
  Open(*kit);
  const std::string block(4096, 'x');
  size_t taken = 0, last = block.size();
  auto start = Clock::now();
  // `last` gets the count of this call, which is then added to `taken`. Counts of 4096, 1000 and 0
  // would give 5096 and end the loop. A hung-up line reports the whole block as taken, so it would
  // run to the 10000 limit and fail the check below.
  for (int i = 0; i < 10000 && last > 0; ++i) taken += last = kit->SendAvailable(block);
  EXPECT_EQ(last, 0u);  // full: nothing more taken, and no wait for it
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_FALSE(kit->CarrierLost());
  // The caller reads: the line takes bytes again.
  EXPECT_GT(pty.Received(taken, 5.0).size(), 0u);
  EXPECT_GT(kit->SendAvailable("y"), 0u);
}

// A telnet caller whose side stopped reading, while its client still asks
// about options: the answers wait for the line instead of holding the
// reader, and go out, in order and before the module's next bytes, once
// the caller reads again.
TEST(SystemSerial, TelnetAnswersNeverWaitOnALineThatIsNotRead) {
  PtyPair pty;
  std::unique_ptr<SerialKit> kit =
      MakeTtySerialKit([&pty](int) { return pty.slavePath(); },
                       [](const std::string& name) -> std::optional<std::string> {
                         if (name == "WMBLS_TELNET") return "1";
                         return std::nullopt;
                       });
  Open(*kit);
  const std::string block(4096, 'x');
  size_t taken = 0, last = block.size();
  for (int i = 0; i < 10000 && last > 0; ++i) taken += last = kit->SendAvailable(block);
  ASSERT_EQ(last, 0u);  // the line is full
  // IAC DO of an option the module refuses (TERMINAL-TYPE, 24), a hundred
  // times, then a key.
  std::string asks;
  // The answers come to 100 times 3, or 300 bytes, well under the kit's bound of 4096, so none is
  // dropped while the line is full.
  for (int i = 0; i < 100; ++i) asks += "\xFF\xFD\x18";
  pty.Type(asks + "k");
  auto start = Clock::now();
  EXPECT_EQ(ReadKit(*kit, 1, 5.0), "k");
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_FALSE(kit->CarrierLost());
  // The caller reads again: the blocks, then the answers, then what the
  // module sends next.
  std::string all;
  auto reading = Clock::now();
  // SendAvailable returns 0 as long as held answers remain, so each failed try is followed by some
  // reading to make room. The "z" is taken once, and that ends the loop.
  while (kit->SendAvailable("z") == 0 && SecondsSince(reading) < 5.0)
    all += pty.Received(65536, 0.05);
  // `taken` counts only the module's own bytes. The extra 1000 leaves room for the 300 bytes of
  // answers, the telnet opening and the "z".
  all += pty.Received(taken + 1000, 1.0);
  const std::string refusal = "\xFF\xFC\x18";  // IAC WONT TERMINAL-TYPE
  size_t firstRefusal = all.find(refusal);
  ASSERT_NE(firstRefusal, std::string::npos);
  size_t lastX = all.rfind('x');
  ASSERT_NE(lastX, std::string::npos);
  // No refusal contains an "x", so the last one directly before the first refusal shows that the
  // blocks went out whole and that no answer was slipped in between them.
  EXPECT_EQ(lastX + 1, firstRefusal);
  size_t z = all.find('z');
  ASSERT_NE(z, std::string::npos);
  EXPECT_GT(z, firstRefusal);
}

}  // namespace
}  // namespace wmbls

namespace wmbls {
namespace {

// A telnet caller on a socket who sends commands only (NOP, then a
// subnegotiation that goes on), with a key at the end: each look at the
// line reads one buffer of them at most, so that the module comes back to
// its timer and signals between looks, and the key still arrives.
TEST(SystemSerial, ATelnetCommandFloodIsReadABufferPerLook) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string setting = "fd:" + std::to_string(pair[1]);
  std::unique_ptr<SerialKit> kit =
      MakeTtySerialKit([&setting](int) { return setting; },
                       [](const std::string& name) -> std::optional<std::string> {
                         if (name == "WMBLS_TELNET") return "1";
                         return std::nullopt;
                       });
  Open(*kit);
  ASSERT_GE(kit->InputFd(), 0);
  // As much as the socket holds, all of it before the kit looks.
  fcntl(pair[0], F_SETFL, O_NONBLOCK);
  std::string nops;
  for (int i = 0; i < 2048; ++i) nops += "\xFF\xF1";                // IAC NOP
  const std::string sub = "\xFF\xFA\x18" + std::string(4093, 'x');  // IAC SB TERMINAL-TYPE ...
  size_t flooded = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string& block = i < 20 ? nops : (i == 20 ? sub : std::string(4096, 'y'));
    ssize_t n = write(pair[0], block.data(), block.size());
    if (n <= 0) break;
    flooded += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < block.size()) break;
  }
  ASSERT_GE(flooded, 16u * 4096);
  const std::string end = "\xFF\xF0k";  // IAC SE, then a key
  ASSERT_EQ(write(pair[0], end.data(), end.size()), 3);

  int looks = 0;
  while (!kit->CharWaiting() && looks < 100000) ++looks;
  EXPECT_GE(static_cast<size_t>(looks), flooded / 4096);
  EXPECT_EQ(kit->ReadChar(), 'k');
  EXPECT_FALSE(kit->CharWaiting());
  kit->ClosePort();
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace wmbls
