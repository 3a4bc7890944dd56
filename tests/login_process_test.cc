// End-to-end: build/wmbls-launch with --login, each call on a socket of its
// own, handing the callers who log in to build/wmbls on free nodes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "launch/login_test_support.h"
#include "platform/launch.h"
#include "testing/host/host_fixture.h"
#include "tests/module_child.h"
#include "tests/output_reader.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;
namespace h = test_hashes;

constexpr char kTitlePrompt[] = "PresS AnY KeY To ContinuE";
constexpr char kCommandPrompt[] = " Your Command? ";
constexpr char kCounter[] = "By the Sales Counter";

// A host with its callers: Bob Jones and Alice Smith, whom the name list
// knows, and Dora Nobody, whom it does not.
struct LoginHost {
  LoginHost() {
    host.Write(callers, std::string("# <BBS user name>:<hash>\n") + "Bob Jones:" + h::kBcrypt +
                            "\n" + "Alice Smith:" + h::kTulipBcrypt + "\n" +
                            "Dora Nobody:" + h::kTulipBcrypt + "\n");
    chmod(callers.c_str(), 0640);
  }
  // Every name in the host directory (but the monitor's sockets) with what
  // it holds, to see that a call changed nothing.
  std::string HostState() const {
    std::string state;
    for (const auto& entry : fs::directory_iterator(host.hostDir)) {
      std::string name = entry.path().filename().string();
      if (name == "monitor") continue;
      state += name + "=" + host.Read(entry.path().string()) + "\n";
    }
    return state;
  }

  HostFixture host;
  std::string callers = host.RootDir() + "callers";
  std::string log = host.RootDir() + "launch.log";
};

// One call: the launcher on one end of a socket pair, the test the caller
// on the other; or, as an SSH session has it, on a pseudo-terminal.
class Call {
 public:
  enum class Line { kSocket, kTerminal };

  Call(const LoginHost& board, std::vector<std::string> options,
       const std::map<std::string, std::string>& env = {}, Line kind = Line::kSocket) {
    std::vector<std::string> command = {std::string(WMBLS_BINARY_DIR) + "/wmbls-launch"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(board.host.hostDir);
    command.push_back(board.host.moduleDir);
    auto setEnvironment = [&env] {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    };
    if (kind == Line::kTerminal) {
      caller_.fd = child_.Start(std::move(command), board.host.hostDir, setEnvironment, true);
      return;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
    int line = ends[1], caller = ends[0];
    child_.Start(
        std::move(command), board.host.hostDir,
        [line, caller, &setEnvironment] {
          setEnvironment();
          dup2(line, 0);
          dup2(line, 1);
          close(line);
          close(caller);
        },
        false);
    close(line);
    caller_.fd = caller;
  }
  ~Call() {
    child_.Kill();
    HangUp();
  }

  bool Sees(const std::string& text, int times = 1, double seconds = 10) {
    return caller_.Await(text, times, seconds, [this] { child_.PumpErrors(); });
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(caller_.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Logs in when the launcher asks.
  void LogIn(const std::string& name, const std::string& password) {
    ASSERT_TRUE(Sees("Name: ")) << Seen();
    Type(name + "\r");
    ASSERT_TRUE(Sees("Password: ")) << Seen();
    Type(password + "\r\n");
  }
  // From the title to the counter.
  void GoToTheCounter() {
    ASSERT_TRUE(Sees(kTitlePrompt)) << Seen();
    Type("x");
    ASSERT_TRUE(Sees(kCommandPrompt)) << Seen();
    Type("E");
    ASSERT_TRUE(Sees(kCounter)) << Seen();
  }
  void HangUp() {
    if (caller_.fd >= 0) close(caller_.fd);
    caller_.fd = -1;
  }
  int Ended(double seconds = 10) {
    return child_.Ended(seconds, [this](int ms) { caller_.Pump(ms); });
  }
  std::string Seen() const { return caller_.text + "\n[errors] " + child_.errors(); }
  const std::string& caller() const { return caller_.text; }
  const std::string& errors() const { return child_.errors(); }

 private:
  ModuleChild child_;
  OutputReader caller_;
};

std::string NodeLock(const HostFixture& host, int node) {
  return host.hostDir + "NODE." + std::to_string(node) + ".LCK";
}

// Whether no process holds the node (its lock file may be there or not).
bool NodeFree(const HostFixture& host, int node) {
  int fd = TryLockFile(NodeLock(host, node));
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

TEST(LoginCalls, TwoCallersAsTwoUsersShareTheShopAndTheFirstUsersSecondCallIsTurnedAway) {
  LoginHost board;
  std::vector<std::string> options = {"--login", board.callers, "--nodes", "1-3"};
  Call bob(board, options);
  bob.LogIn("bob jones", "rose garden");
  bob.GoToTheCounter();
  Call alice(board, options);
  alice.LogIn("Alice Smith", "tulip");
  alice.GoToTheCounter();
  // Each on a node of their own, as the BBS user of their line.
  EXPECT_EQ(FirstLine(board.host.Read(board.host.hostDir + "MODEM.1")), "Bob Jones");
  EXPECT_EQ(FirstLine(board.host.Read(board.host.hostDir + "MODEM.2")), "Alice Smith");
  EXPECT_FALSE(NodeFree(board.host, 1));
  EXPECT_FALSE(NodeFree(board.host, 2));
  EXPECT_EQ(board.host.PlayerBytes(1)[48], '+');
  EXPECT_EQ(board.host.PlayerBytes(2)[48], '+');

  // Bob's user once more, while Bob is inside: Glitch sends the call away.
  Call again(board, options);
  again.LogIn("Bob Jones", "rose garden");
  ASSERT_TRUE(again.Sees("Funny... you're already")) << again.Seen();
  EXPECT_EQ(FirstLine(board.host.Read(board.host.hostDir + "MODEM.3")), "Bob Jones");
  ASSERT_TRUE(again.Sees(kTitlePrompt)) << again.Seen();
  again.Type("x");
  EXPECT_TRUE(EndedWell(again.Ended())) << again.Seen();
  EXPECT_EQ(again.caller().find(kCounter), std::string::npos);
  EXPECT_EQ(board.host.PlayerBytes(1)[48], '+');  // Bob's visit is still inside

  // Both still at the counter; then they hang up and the nodes are free.
  EXPECT_EQ(bob.caller().find("Funny"), std::string::npos);
  bob.HangUp();
  alice.HangUp();
  EXPECT_TRUE(EndedWell(bob.Ended())) << bob.Seen();
  EXPECT_TRUE(EndedWell(alice.Ended())) << alice.Seen();
  EXPECT_TRUE(NodeFree(board.host, 1));
  EXPECT_TRUE(NodeFree(board.host, 2));
  EXPECT_EQ(board.host.PlayerBytes(1)[48], ' ');
}

TEST(LoginCalls, ABbsUserTheNameListDoesNotKnowIsToldSoAndTakesNoNode) {
  LoginHost board;
  std::string before = board.HostState();
  std::string list = board.host.dataDir + "NAMELIST.DAT";
  {
    Call dora(board, {"--login", board.callers, "--log", board.log});
    dora.LogIn("Dora Nobody", "tulip");
    EXPECT_TRUE(EndedWell(dora.Ended())) << dora.Seen();
    EXPECT_NE(dora.caller().find("\r\nThe game does not know you yet.\r\n"), std::string::npos);
    EXPECT_EQ(dora.caller().find(kTitlePrompt), std::string::npos);
  }
  EXPECT_NE(board.host.Read(board.log).find("wmbls-launch: Dora Nobody is not in " + list + "\n"),
            std::string::npos)
      << board.host.Read(board.log);
  // The call's end in the call log names the user, on no node.
  EXPECT_TRUE(std::regex_search(board.host.Read(board.log),
                                std::regex(" call end board=\\S+ node=- user=\"Dora Nobody\" .* "
                                           "ended=unknown-caller\n")))
      << board.host.Read(board.log);
  // Without a login, for the BBS user the command line names.
  {
    Call named(board, {"--caller", "Dora Nobody", "--log", board.log});
    EXPECT_TRUE(EndedWell(named.Ended())) << named.Seen();
    EXPECT_EQ(named.caller(), "\r\nThe game does not know you yet.\r\n");
  }
  // A name list that cannot be read tells the caller the same.
  fs::remove(list);
  {
    Call bob(board, {"--caller", "Bob Jones", "--log", board.log});
    EXPECT_TRUE(EndedWell(bob.Ended())) << bob.Seen();
    EXPECT_EQ(bob.caller(), "\r\nThe game does not know you yet.\r\n");
  }
  EXPECT_NE(board.host.Read(board.log).find("wmbls-launch: cannot look Bob Jones up in " + list),
            std::string::npos)
      << board.host.Read(board.log);
  EXPECT_EQ(board.HostState(), before);
}

TEST(LoginCalls, AHangUpDuringTheLoginTakesNoNodeAndWritesNothing) {
  LoginHost board;
  std::string before = board.HostState();
  std::string players = board.host.Read(board.host.dataDir + "PLAYERS.DAT");
  for (const std::string typed : {"Bob Jo", "Bob Jones\rrose gar"}) {
    SCOPED_TRACE(typed);
    Call call(board, {"--login", board.callers, "--log", board.log});
    ASSERT_TRUE(call.Sees("Name: "));
    call.Type(typed);
    call.HangUp();
    EXPECT_TRUE(EndedWell(call.Ended())) << call.Seen();
    EXPECT_EQ(board.HostState(), before);
    EXPECT_EQ(board.host.Read(board.host.dataDir + "PLAYERS.DAT"), players);
  }
  EXPECT_NE(board.host.Read(board.log).find("wmbls-launch: the caller from local hung up during "
                                            "the login"),
            std::string::npos);
}

TEST(LoginCalls, ThreeWrongPasswordsAreLoggedWithTheCallersAddressAndEndTheCall) {
  LoginHost board;
  std::string before = board.HostState();
  Call call(board, {"--login", board.callers, "--log", board.log},
            {{"REMOTE_ADDR", "192.0.2.7"}, {"REMOTE_PORT", "51234"}});
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(call.Sees("Name: ", i)) << call.Seen();
    call.Type("Bob Jones\r");
    ASSERT_TRUE(call.Sees("Password: ", i)) << call.Seen();
    call.Type("the secret rose\r");
  }
  EXPECT_TRUE(EndedWell(call.Ended())) << call.Seen();
  EXPECT_TRUE(call.Sees("Wrong name or password.\r\n", 3, 0));
  EXPECT_TRUE(call.Sees("Three wrong tries. Goodbye.", 1, 0));
  std::string log = board.host.Read(board.log);
  std::regex refused(
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d wmbls-launch: login refused "
      "from 192\\.0\\.2\\.7:51234: name \"Bob Jones\"\n");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(log.begin(), log.end(), refused), std::sregex_iterator()),
      3)
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
  // The call's end in the call log: turned away at the login, on no node.
  EXPECT_TRUE(std::regex_search(log, std::regex(" call end board=\\S+ node=- user=- .* "
                                                "ended=refused\n")))
      << log;
  EXPECT_EQ(board.HostState(), before);
}

TEST(LoginCalls, ACallersFileThatCannotServeTurnsEveryCallerAway) {
  LoginHost board;
  std::string before = board.HostState();
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string told, report;
  };
  std::string cannot = "\r\nThe game cannot be started just now.\r\n";
  std::vector<Case> cases = {
      {"writable by others", [&] { chmod(board.callers.c_str(), 0646); }, cannot,
       "wmbls-launch: " + board.callers + " may be written by its group or by others (chmod go-w " +
           board.callers + ")"},
      {"missing", [&] { fs::remove(board.callers); }, cannot,
       "wmbls-launch: cannot read " + board.callers + ": No such file or directory"},
      {"with nobody in it",
       [&] {
         board.host.Write(board.callers, "# nobody yet\n");
         chmod(board.callers.c_str(), 0640);
       },
       "\r\nThis board takes no callers yet. Please call again later.\r\n",
       "wmbls-launch: " + board.callers + " lets no caller in yet: add a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    Call call(board, {"--login", board.callers});
    int status = call.Ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << call.Seen();
    EXPECT_EQ(call.caller(), c.told);
    EXPECT_EQ(call.errors().rfind(c.report, 0), 0u) << call.errors();
    EXPECT_EQ(board.HostState(), before);
  }
}

TEST(LoginCalls, OnATerminalAsSshGivesItThePasswordIsNotEchoed) {
  LoginHost board;
  Call call(board, {"--login", board.callers, "--charset", "utf-8"}, {}, Call::Line::kTerminal);
  call.LogIn("Alice Smith", "tulip");
  ASSERT_TRUE(call.Sees(kTitlePrompt)) << call.Seen();
  // The terminal was raw for the login: the name came back once, from the
  // launcher, and the password not at all.
  EXPECT_EQ(call.caller().find("tulip"), std::string::npos) << call.Seen();
  EXPECT_NE(call.caller().find("Name: Alice Smith\r\n"), std::string::npos) << call.Seen();
  EXPECT_EQ(FirstLine(board.host.Read(board.host.hostDir + "MODEM.1")), "Alice Smith");
  call.Type("x");
  ASSERT_TRUE(call.Sees(kCommandPrompt)) << call.Seen();
  call.Type("*");
  EXPECT_TRUE(EndedWell(call.Ended())) << call.Seen();
}

// Runs a shell command line; its exit status.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// The guide's own steps on the callers file, with Debian's tools: a caller
// added with htpasswd -B (the password typed, here on standard input) and
// with mkpasswd -m yescrypt, a password changed, a caller removed. Each
// step counts from the next call, and htpasswd keeps the file's mode.
TEST(LoginCalls, TheSysopsToolsAddChangeAndRemoveCallers) {
  if (Shell("command -v htpasswd >/dev/null && command -v mkpasswd >/dev/null") != 0) {
    GTEST_SKIP() << "htpasswd (apache2-utils) or mkpasswd (whois) is missing: "
                    "tools/install-deps.sh installs them";
  }
  LoginHost board;
  const std::string file = "'" + board.callers + "'";
  board.host.Write(board.callers, "# <BBS user name>:<hash>\n");
  chmod(board.callers.c_str(), 0640);
  auto reachesTheTitle = [&](const std::string& name, const std::string& password) {
    Call call(board, {"--login", board.callers});
    call.LogIn(name, password);
    bool in =
        call.Sees(kTitlePrompt, 1, 10) && call.caller().find("Wrong name") == std::string::npos;
    call.HangUp();
    EXPECT_TRUE(EndedWell(call.Ended())) << call.Seen();
    return in;
  };
  auto refused = [&](const std::string& name, const std::string& password) {
    Call call(board, {"--login", board.callers});
    call.LogIn(name, password);
    bool wrong = call.Sees("Wrong name or password.\r\n");
    call.HangUp();
    EXPECT_TRUE(EndedWell(call.Ended())) << call.Seen();
    return wrong;
  };

  ASSERT_EQ(Shell("printf 'rose garden' | htpasswd -i -B " + file + " 'Bob Jones' 2>/dev/null"), 0);
  struct stat info {};
  ASSERT_EQ(stat(board.callers.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_NE(board.host.Read(board.callers).find("Bob Jones:$2y$"), std::string::npos)
      << board.host.Read(board.callers);
  EXPECT_TRUE(reachesTheTitle("bob jones", "rose garden"));

  ASSERT_EQ(
      Shell("printf 'Alice Smith:%s\\n' \"$(printf tulip | mkpasswd -m yescrypt -s)\" >>" + file),
      0);
  EXPECT_TRUE(reachesTheTitle("Alice Smith", "tulip"));

  ASSERT_EQ(Shell("printf 'new rose' | htpasswd -i -B " + file + " 'Bob Jones' 2>/dev/null"), 0);
  EXPECT_TRUE(refused("Bob Jones", "rose garden"));
  EXPECT_TRUE(reachesTheTitle("Bob Jones", "new rose"));

  ASSERT_EQ(Shell("htpasswd -D " + file + " 'Bob Jones' 2>/dev/null"), 0);
  EXPECT_TRUE(refused("Bob Jones", "new rose"));
  EXPECT_TRUE(reachesTheTitle("Alice Smith", "tulip"));
  ASSERT_EQ(stat(board.callers.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(LoginCalls, CallerAndLoginTogetherAreRefused) {
  LoginHost board;
  Call call(board, {"--login", board.callers, "--caller", "Bob Jones"});
  int status = call.Ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(call.errors().rfind("wmbls-launch: --caller and --login cannot both be given", 0), 0u)
      << call.errors();
}

}  // namespace
}  // namespace wmbls
