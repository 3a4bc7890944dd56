// The login on the line the module itself uses (the system's serial kit
// on a socket), so that telnet and UTF-8 reach the fields decoded as the
// module decodes them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "codec/telnet.h"
#include "launch/callers_file.h"
#include "launch/login.h"
#include "launch/login_test_support.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/waiter.h"

namespace wmbls {
namespace {

namespace h = test_hashes;

// One end of a socket pair as COM1 of the kit, coded as given; the test
// is the caller on the other end.
class KitLine {
 public:
  KitLine(bool telnet, bool utf8) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends_) != 0) std::abort();
    std::string line = "fd:" + std::to_string(ends_[1]);
    serial_ =
        MakeTtySerialKit([line](int port) { return port == 1 ? line : std::string(); },
                         [telnet, utf8](const std::string& name) -> std::optional<std::string> {
                           if (name == "WMBLS_TELNET") return telnet ? "1" : "0";
                           if (name == "WMBLS_CHARSET") return utf8 ? "utf-8" : "cp437";
                           return std::nullopt;
                         });
    LineSettings com1;
    com1.port = 1;
    serial_->OpenPort(com1);
    clock_ = MakeSystemClock();
    console_ = MakeHeadlessConsole();
    waiter_ = MakeSystemWaiter(*clock_, *console_, *serial_);
  }
  ~KitLine() {
    serial_->ClosePort();
    close(ends_[0]);
    close(ends_[1]);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(ends_[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  LoginOutcome Run(const std::string& callersText) {
    CallersList callers = ParseCallers(callersText, "callers");
    LoginLine line{*serial_, *clock_, *waiter_};
    return RunLogin(line, callers, {"Board", false, 5}, [](std::string_view) {});
  }
  // What the caller has received so far.
  std::string Received() {
    std::string text;
    char buffer[4096];
    pollfd p{ends_[0], POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(ends_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  int ends_[2] = {-1, -1};
  std::unique_ptr<SerialKit> serial_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Waiter> waiter_;
};

std::string Iac(std::initializer_list<uint8_t> bytes) {
  std::string text(1, static_cast<char>(telnet::kIac));
  for (uint8_t b : bytes) text += static_cast<char>(b);
  return text;
}

TEST(LoginOnTheLine, TelnetCommandsAreTakenOutOfWhatIsTyped) {
  KitLine line(true, false);
  // The client's answers, a window size and an interrupt among the keys,
  // and the CR NUL of telnet's Enter.
  line.Type(Iac({telnet::kDo, telnet::kEcho}) + "Tes" + Iac({telnet::kWill, 31}) +
            Iac({telnet::kSb, 31, 0, 80, 0, 25}) + Iac({telnet::kSe}) + "sa Tum" + Iac({244}) +
            "ble" + std::string("\r\0", 2) + "rose garden\r\n");
  LoginOutcome outcome = line.Run(std::string("Tessa Tumble:") + h::kBcrypt + "\n");
  EXPECT_EQ(outcome.end, LoginEnd::kIn);
  EXPECT_EQ(outcome.user, "Tessa Tumble");
  std::string received = line.Received();
  // The module's own opening first: the caller's terminal stops echoing.
  EXPECT_EQ(received.substr(0, 3), Iac({telnet::kWill, telnet::kEcho}));
  // Its answers to the client's commands come between, and only they.
  TelnetDecoder client;
  std::string answers;
  EXPECT_EQ(client.Feed(received, answers),
            "\r\nBoard\r\n\r\nName: Tessa Tumble\r\nPassword: \r\n");
}

TEST(LoginOnTheLine, UtfEightInTheNameAndThePasswordMeetTheFilesUtfEight) {
  std::string callers = std::string("Zo\xC3\xAB:") + h::kGreetingsBcrypt + "\n";
  KitLine utf8(false, true);
  utf8.Type(
      "zo\xC3\xAB\r"
      "Gr\xC3\xBC\xC3\x9F"
      "e\r");
  LoginOutcome outcome = utf8.Run(callers);
  EXPECT_EQ(outcome.end, LoginEnd::kIn);
  EXPECT_EQ(outcome.user, "Zo\x89");  // code page 437, as NAMELIST.DAT holds it
  EXPECT_NE(utf8.Received().find("Name: zo\xC3\xAB\r\n"), std::string::npos);
  // A terminal of code page 437 types the same characters as single bytes.
  KitLine cp437(false, false);
  cp437.Type(
      "ZO\x89\r"
      "Gr\x81\xE1"
      "e\r");
  EXPECT_EQ(cp437.Run(callers).user, "Zo\x89");
  // A character that code page 437 has not is no character of the name.
  KitLine snow(false, true);
  snow.Type(
      "Zo\xE2\x98\x83\xC3\xAB\r"
      "Gr\xC3\xBC\xC3\x9F"
      "e\r");
  EXPECT_EQ(snow.Run(callers).user, "Zo\x89");
}

}  // namespace
}  // namespace wmbls
