/*
 * Checks the order of the sources and the form of the answer, first with the environment alone and
 * then with real sockets put in place of standard input. The fixture unsets the three variables
 * before each test, so that a session over SSH, say, cannot change the results, and puts them back
 * afterwards. The socket test relies on this: with a variable left set, the peer would not be
 * asked.
 */
#include "platform/caller_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace wmbls {
namespace {

// The three variables as a case sets them, put back afterwards.
class CallerAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The flag tells an unset variable from one set to empty text, which the text alone could
      // not.
      saved_.emplace_back(value != nullptr, value != nullptr ? value : "");
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i].first) {
        // Entries of saved_ stand in the order of kNames, so one index serves both.
        setenv(kNames[i], saved_[i].second.c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  static void Set(const char* name, const char* value) {
    // A null in the table means unset, as setenv needs a real string.
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }

  static constexpr const char* kNames[] = {"REMOTE_ADDR", "REMOTE_PORT", "SSH_CLIENT"};
  std::vector<std::pair<bool, std::string>> saved_;
};

TEST_F(CallerAddressTest, TheEnvironmentOfTheServerNamesTheCaller) {
  struct Case {
    const char *remoteAddr, *remotePort, *sshClient;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"192.0.2.7", "51234", nullptr, "192.0.2.7 port 51234"},
           {"2001:db8::7", "51234", nullptr, "2001:db8::7 port 51234"},
           {"192.0.2.7", nullptr, nullptr, "192.0.2.7"},
           {"192.0.2.7", "99999", nullptr, "192.0.2.7"},
           {"192.0.2.7", "x", "198.51.100.1 40000 22", "192.0.2.7"},
           {nullptr, nullptr, "198.51.100.1 40000 22", "198.51.100.1 port 40000"},
           // What is no address is not written into a report.
           {"evil\nline", "1", "198.51.100.1 40000 22", "198.51.100.1 port 40000"},
           {"10.0.0.1 from 1.2.3.4", "1", "nonsense", ""},
       }) {
    Set("REMOTE_ADDR", c.remoteAddr);
    Set("REMOTE_PORT", c.remotePort);
    Set("SSH_CLIENT", c.sshClient);
    std::string found = CallerAddress();
    // Empty text marks a case where no variable yields an address. The answer then depends on the
    // standard input the tests run with, so only its general form and the absence of the rejected
    // text are checked.
    if (c.expected.empty()) {
      EXPECT_TRUE(found == "local" || found.find("port") != std::string::npos) << found;
      EXPECT_EQ(found.find("evil"), std::string::npos);
      EXPECT_EQ(found.find("1.2.3.4"), std::string::npos);
    } else {
      EXPECT_EQ(found, c.expected);
    }
  }
}

TEST_F(CallerAddressTest, WithoutItTheTcpPeerOnStandardInputOrLocal) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof address;
  // The bind was to port 0, so the system chose a free port; it is read back here for the client
  // to connect to.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  // The listen queue completes the connection before accept is called, so one thread can play both
  // ends.
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int served = accept(listener, nullptr, nullptr);
  sockaddr_in own{};
  length = sizeof own;
  // The client's own address and port are what the served end sees as its peer.
  getsockname(client, reinterpret_cast<sockaddr*>(&own), &length);

  int input = dup(STDIN_FILENO);
  dup2(served, STDIN_FILENO);  // as inetd hands the server its connection
  std::string found = CallerAddress();
  int pair[2];
  // A socket pair has a peer, but of the Unix family, so getpeername succeeds and the answer is
  // still "local".
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  dup2(pair[0], STDIN_FILENO);
  std::string local = CallerAddress();
  // Standard input is put back before the results are compared.
  dup2(input, STDIN_FILENO);
  for (int fd : {input, pair[0], pair[1], served, client, listener}) close(fd);
  EXPECT_EQ(found, "127.0.0.1 port " + std::to_string(ntohs(own.sin_port)));
  EXPECT_EQ(local, "local");
}

}  // namespace
}  // namespace wmbls
