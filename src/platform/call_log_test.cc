#include "platform/call_log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CallLine Report(const std::string& text) {
  CallLine line;
  line.kind = CallLine::Kind::kReport;
  line.board = "/srv/quorvex";
  line.node = 4;
  line.text = text;
  return line;
}

// Runs `body` with descriptor `fd` replaced by the file at `path`, and
// answers what the file then holds.
std::string WithDescriptorOn(int fd, const std::string& path, const std::function<void()>& body) {
  int saved = dup(fd);
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  dup2(file, fd);
  close(file);
  body();
  dup2(saved, fd);
  close(saved);
  return ReadAll(path);
}

// Each line opens the file afresh: a log renamed away between two lines
// (as logrotate does) gets nothing more, and the next line starts the new
// file; lines of several writers follow one another whole.
TEST(CallLogWriter, EachLineOpensTheLogAfresh) {
  TempDir dir;
  std::string log = dir.path() + "calls.log";
  std::unique_ptr<CallLog> first = MakeCallLog(log);
  std::unique_ptr<CallLog> second = MakeCallLog(log);
  first->Write(Report("one"));
  second->Write(Report("two"));
  std::filesystem::rename(log, log + ".1");
  first->Write(Report("three"));
  std::string rotated = ReadAll(log + ".1");
  std::string fresh = ReadAll(log);
  EXPECT_NE(rotated.find(" report board=/srv/quorvex node=4 text=one\n"), std::string::npos)
      << rotated;
  EXPECT_NE(rotated.find(" text=two\n"), std::string::npos) << rotated;
  EXPECT_EQ(rotated.find("three"), std::string::npos) << rotated;
  ASSERT_TRUE(ParseCallLine(fresh.substr(0, fresh.size() - 1)).has_value()) << fresh;
  EXPECT_EQ(ParseCallLine(fresh.substr(0, fresh.size() - 1))->text, "three");
  // The stamp is the local time, with its zone.
  EXPECT_TRUE(ParseCallLine(fresh.substr(0, fresh.size() - 1))->time.has_value()) << fresh;
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);
}

// A line's own time is kept (a call whose first line is written late).
TEST(CallLogWriter, ALinesOwnTimeIsItsStamp) {
  TempDir dir;
  std::string log = dir.path() + "calls.log";
  CallLine line = Report("late");
  line.time = LogTime{2026, 1, 2, 3, 4, 5, -60};
  MakeCallLog(log)->Write(line);
  EXPECT_EQ(ReadAll(log), "2026-01-02T03:04:05-01:00 report board=/srv/quorvex node=4 text=late\n");
}

// A log that cannot be written loses no line: it goes to standard error.
TEST(CallLogWriter, ALogThatCannotBeWrittenFallsBackToStandardError) {
  TempDir dir;
  std::unique_ptr<CallLog> log = MakeCallLog(dir.path() + "no/such/dir/calls.log");
  std::string err =
      WithDescriptorOn(STDERR_FILENO, dir.path() + "err", [&] { log->Write(Report("kept")); });
  EXPECT_NE(err.find(" report board=/srv/quorvex node=4 text=kept\n"), std::string::npos) << err;
}

// On standard error the line is stamped, unless standard error is the
// journal, which stamps lines itself.
TEST(CallLogWriter, TheJournalStampsItsOwnLines) {
  TempDir dir;
  std::unique_ptr<CallLog> log = MakeCallLog("-");
  const char* saved = std::getenv("JOURNAL_STREAM");
  std::string before = saved ? saved : "";
  unsetenv("JOURNAL_STREAM");
  std::string stamped =
      WithDescriptorOn(STDERR_FILENO, dir.path() + "err1", [&] { log->Write(Report("a")); });
  std::string journal = WithDescriptorOn(STDERR_FILENO, dir.path() + "err2", [&] {
    struct stat info {};
    fstat(STDERR_FILENO, &info);
    setenv("JOURNAL_STREAM",
           (std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)).c_str(), 1);
    log->Write(Report("b"));
  });
  if (saved) {
    setenv("JOURNAL_STREAM", before.c_str(), 1);
  } else {
    unsetenv("JOURNAL_STREAM");
  }
  ASSERT_TRUE(ParseCallLine(stamped.substr(0, stamped.size() - 1)).has_value()) << stamped;
  EXPECT_TRUE(ParseCallLine(stamped.substr(0, stamped.size() - 1))->time.has_value()) << stamped;
  EXPECT_EQ(journal, "report board=/srv/quorvex node=4 text=b\n");
}

TEST(CallLogWriter, NoSettingNoLog) {
  const char* saved = std::getenv(kCallLogVariable);
  std::string before = saved ? saved : "";
  unsetenv(kCallLogVariable);
  EXPECT_EQ(CallLogOfEnvironment(), nullptr);
  setenv(kCallLogVariable, "", 1);
  EXPECT_EQ(CallLogOfEnvironment(), nullptr);
  setenv(kCallLogVariable, "-", 1);
  EXPECT_NE(CallLogOfEnvironment(), nullptr);
  if (saved) {
    setenv(kCallLogVariable, before.c_str(), 1);
  } else {
    unsetenv(kCallLogVariable);
  }
}

// The caller's address: the TCP peer of standard input (as systemd's
// Accept=yes and inetd hand the connection over), else socat's and
// OpenSSH's variables.
TEST(CallerAddress, ThePeerOfStandardInputFirst) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  sockaddr_in local{};
  size = sizeof local;
  getsockname(client, reinterpret_cast<sockaddr*>(&local), &size);
  int accepted = accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);

  int saved = dup(STDIN_FILENO);
  dup2(accepted, STDIN_FILENO);
  setenv("SOCAT_PEERADDR", "198.51.100.7", 1);
  std::string fromSocket = CallerAddress();
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(fromSocket, "127.0.0.1:" + std::to_string(ntohs(local.sin_port)));

  // Standard input is no socket here: the variables tell.
  int null = open("/dev/null", O_RDONLY);
  saved = dup(STDIN_FILENO);
  dup2(null, STDIN_FILENO);
  setenv("SOCAT_PEERPORT", "5050", 1);
  std::string fromSocat = CallerAddress();
  unsetenv("SOCAT_PEERADDR");
  unsetenv("SOCAT_PEERPORT");
  // websocketd: its peer, or behind the local proxy the caller it names.
  setenv("REMOTE_ADDR", "192.0.2.44", 1);
  setenv("REMOTE_PORT", "61000", 1);
  setenv("HTTP_X_FORWARDED_FOR", "203.0.113.99", 1);
  std::string fromWebsocketd = CallerAddress();
  setenv("REMOTE_ADDR", "127.0.0.1", 1);
  setenv("HTTP_X_FORWARDED_FOR", "198.51.100.1, 203.0.113.77", 1);
  std::string behindTheProxy = CallerAddress();
  for (const char* name : {"REMOTE_ADDR", "REMOTE_PORT", "HTTP_X_FORWARDED_FOR"}) unsetenv(name);
  setenv("SSH_CLIENT", "2001:db8::5 40022 22", 1);
  std::string fromSsh = CallerAddress();
  unsetenv("SSH_CLIENT");
  const char* connection = std::getenv("SSH_CONNECTION");
  std::string keptConnection = connection ? connection : "";
  unsetenv("SSH_CONNECTION");
  std::string none = CallerAddress();
  if (connection) setenv("SSH_CONNECTION", keptConnection.c_str(), 1);
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(null);
  EXPECT_EQ(fromSocat, "198.51.100.7:5050");
  EXPECT_EQ(fromWebsocketd, "192.0.2.44:61000");  // a header from afar is not believed
  EXPECT_EQ(behindTheProxy, "203.0.113.77");
  EXPECT_EQ(fromSsh, "[2001:db8::5]:40022");
  EXPECT_EQ(none, "");
  close(accepted);
  close(client);
  close(listener);
}

}  // namespace
}  // namespace wmbls
